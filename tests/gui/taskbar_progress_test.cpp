/*
 * Checks the Linux launcher-entry progress by sending its D-Bus "Update" signals over a private
 * dbus-daemon and recording what arrives. PrivateBus starts one daemon for the whole program, and
 * initTestCase must succeed before anything else. For each test, init opens a fresh listener
 * connection subscribed to "Update" and a fresh sender connection that the LauncherEntryProgress
 * under test sends on. UpdateRecorder collects the signals in arrival order, and QTRY_COMPARE
 * waits on its count until delivery. cleanup drops the progress, the recorder and both named
 * connections, so no test sees another's signals.
 */
#include <signal.h>
#include <sys/prctl.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "gui/platform/linux/launcher_entry_progress.h"
#include "gui/taskbar_progress.h"

using velmora::gui::LauncherEntryProgress;
using velmora::gui::TaskbarProgress;
using velmora::gui::TaskbarProgressState;

// Lets the enum serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TaskbarProgressState)

namespace {

// A session bus of the test's own: a dbus-daemon on a socket in a temporary folder. It ends with
// the fixture, or with the test program if that dies first.
class PrivateBus {
  public:
    // Writes a bus configuration, launches the daemon on it and reads the address it prints. Any
    // failed step returns false, and initTestCase then fails. The policy lets any connection send
    // to, eavesdrop on and own any name, so both test connections can use the bus freely.
    bool Start() {
        if (!folder_.isValid()) return false;
        const QString configPath = folder_.filePath("bus.conf");
        QFile config(configPath);
        if (!config.open(QIODevice::WriteOnly)) return false;
        config.write(QStringLiteral("<busconfig>\n"
                                    "  <type>session</type>\n"
                                    "  <listen>unix:path=%1</listen>\n"
                                    "  <auth>EXTERNAL</auth>\n"
                                    "  <policy context=\"default\">\n"
                                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                    "    <allow eavesdrop=\"true\"/>\n"
                                    "    <allow own=\"*\"/>\n"
                                    "  </policy>\n"
                                    "</busconfig>\n")
                         .arg(folder_.filePath("bus"))
                         .toUtf8());
        config.close();
        // Runs in the child before exec: PR_SET_PDEATHSIG sends the daemon SIGTERM when the test
        // process dies, so a crashed run leaves no daemon behind.
        daemon_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start(VELMORA_DBUS_DAEMON,
                      {"--config-file=" + configPath, "--nofork", "--print-address"});
        // With --print-address the daemon writes its address as one line on stdout. The wait
        // allows 10 s for it, and an empty line counts as failure.
        if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(10000)) return false;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        return !address_.isEmpty();
    }

    // Asks the daemon to stop, and kills it if it has not exited within 5 s.
    ~PrivateBus() {
        if (daemon_.state() == QProcess::NotRunning) return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill();
    }

    // Qt keys connections by name, and reusing a live name returns the existing connection. This
    // is why init makes new names for each test and cleanup disconnects them.
    QDBusConnection Connect(const QString& name) const {
        return QDBusConnection::connectToBus(address_, name);
    }

  private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

// The two arguments of one received "Update" signal.
struct Update {
    QString appUri;
    QVariantMap properties;
};

}  // namespace

class UpdateRecorder : public QObject {
    Q_OBJECT

  public:
    QList<Update> updates;

  public slots:
    // Appends in delivery order, so updates[0] is the first signal the listener saw.
    void Record(const QString& appUri, const QVariantMap& properties) {
        updates.append({appUri, properties});
    }
};

class TaskbarProgressTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(bus_.Start()); }

    void init() {
        // The counter rises in each init, including each data row, giving names such as "sender-3"
        // and "listener-3" that no earlier test has used.
        const QString suffix = QString::number(++connectionCount_);
        senderName_ = "sender-" + suffix;
        listenerName_ = "listener-" + suffix;
        QDBusConnection listener = bus_.Connect(listenerName_);
        QVERIFY(listener.isConnected());
        recorder_ = std::make_unique<UpdateRecorder>();
        // An empty service matches the signal from any sender, including the sender connection's
        // unique name.
        QVERIFY(listener.connect(QString(), velmora::gui::kLauncherEntryPath,
                                 velmora::gui::kLauncherEntryInterface, "Update", recorder_.get(),
                                 SLOT(Record(QString, QVariantMap))));
        // A round trip on the same connection: the daemon has taken the match rule before any
        // update is sent.
        QVERIFY(listener.interface()->isServiceRegistered("org.freedesktop.DBus").value());
        // The progress sends on its own connection, so each signal goes through the daemon to the
        // listener.
        progress_ = std::make_unique<LauncherEntryProgress>(bus_.Connect(senderName_),
                                                            velmora::gui::kLauncherEntryAppUri);
    }

    void cleanup() {
        // The progress and recorder go first, and then the two named connections are dropped, so
        // the next init starts with an empty record and unused names.
        progress_.reset();
        recorder_.reset();
        QDBusConnection::disconnectFromBus(senderName_);
        QDBusConnection::disconnectFromBus(listenerName_);
    }

    // Pins each state to its shell flag: 0 for none, then 1, 2, 4 and 8, one bit for each visible
    // state.
    void shellFlagIsNotTheOrdinal_data() {
        QTest::addColumn<TaskbarProgressState>("state");
        QTest::addColumn<int>("flag");
        QTest::newRow("none") << TaskbarProgressState::kNoProgress << 0;
        QTest::newRow("indeterminate") << TaskbarProgressState::kIndeterminate << 1;
        QTest::newRow("normal") << TaskbarProgressState::kNormal << 2;
        QTest::newRow("error") << TaskbarProgressState::kError << 4;
        QTest::newRow("paused") << TaskbarProgressState::kPaused << 8;
    }

    void shellFlagIsNotTheOrdinal() {
        QFETCH(TaskbarProgressState, state);
        QFETCH(int, flag);
        QCOMPARE(velmora::gui::TaskbarProgressFlag(state), flag);
    }

    void nothingIsSentBeforeInitialisation() {
        // Before Initialize, both setters return false.
        QVERIFY(!progress_->SetValue(1, 2));
        QVERIFY(!progress_->SetState(TaskbarProgressState::kNormal));
        QVERIFY(progress_->Initialize());
        // A second Initialize also succeeds.
        QVERIFY(progress_->Initialize());
        QVERIFY(progress_->SetState(TaskbarProgressState::kNoProgress));
        // Signals of one connection arrive in order: had the early calls sent anything, it
        // would come first.
        QTRY_COMPARE(recorder_->updates.size(), 1);
        // Only the visibility key is sent for kNoProgress.
        QCOMPARE(recorder_->updates[0].properties, (QVariantMap{{"progress-visible", false}}));
    }

    void stateShowsOrHidesTheProgress_data() {
        QTest::addColumn<TaskbarProgressState>("state");
        QTest::addColumn<bool>("visible");
        QTest::newRow("none") << TaskbarProgressState::kNoProgress << false;
        QTest::newRow("indeterminate") << TaskbarProgressState::kIndeterminate << true;
        QTest::newRow("normal") << TaskbarProgressState::kNormal << true;
        QTest::newRow("error") << TaskbarProgressState::kError << true;
        QTest::newRow("paused") << TaskbarProgressState::kPaused << true;
    }

    // One SetState sends exactly one Update carrying the app URI and only "progress-visible":
    // false for kNoProgress, true for every other state.
    void stateShowsOrHidesTheProgress() {
        QFETCH(TaskbarProgressState, state);
        QFETCH(bool, visible);
        QVERIFY(progress_->Initialize());
        QVERIFY(progress_->SetState(state));
        QTRY_COMPARE(recorder_->updates.size(), 1);
        QCOMPARE(recorder_->updates[0].appUri, QString("application://jp.velmora.Velmora.desktop"));
        QCOMPARE(recorder_->updates[0].properties, (QVariantMap{{"progress-visible", visible}}));
    }

    // Expected progress is done / total held to [0, 1], e.g. 3 / 8 = 0.375. 9 / 8 is held to 1.0,
    // a negative done gives 0.0, and a total of 0 gives 0.0. For 1 over 2^33 the answer is 2^-33,
    // whereas a total cut to 32 bits would become 0 and give 0.0.
    void valueShowsTheShareDone_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("progress");
        QTest::newRow("start") << qint64(0) << qint64(8) << 0.0;
        QTest::newRow("part way") << qint64(3) << qint64(8) << 0.375;
        QTest::newRow("all") << qint64(8) << qint64(8) << 1.0;
        QTest::newRow("beyond the total") << qint64(9) << qint64(8) << 1.0;
        QTest::newRow("negative done") << qint64(-1) << qint64(8) << 0.0;
        QTest::newRow("no total") << qint64(5) << qint64(0) << 0.0;
        QTest::newRow("past 32 bits") << qint64(1) << (qint64(1) << 33) << 0x1p-33;
    }

    void valueShowsTheShareDone() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(double, progress);
        QVERIFY(progress_->Initialize());
        QVERIFY(progress_->SetValue(done, total));
        QTRY_COMPARE(recorder_->updates.size(), 1);
        const QVariantMap& properties = recorder_->updates[0].properties;
        // The value must travel as a double, not as an integer type, and any value also sets
        // "progress-visible" to true.
        QCOMPARE(properties.value("progress").metaType(), QMetaType::fromType<double>());
        QCOMPARE(properties.value("progress").toDouble(), progress);
        QCOMPARE(properties.value("progress-visible"), QVariant(true));
    }

    // Both the session-bus instance from CreateTaskbarProgress and one given a connection to a
    // socket path that does not exist must return false from every call, Initialize included.
    void withoutABusEveryCallIsFalse() {
        // The test program's session bus address names a socket that does not exist.
        const std::unique_ptr<TaskbarProgress> fromSession = velmora::gui::CreateTaskbarProgress();
        LauncherEntryProgress unreachable(
            QDBusConnection::connectToBus("unix:path=/nonexistent/velmora-bus", "unreachable"),
            velmora::gui::kLauncherEntryAppUri);
        for (TaskbarProgress* progress :
             {fromSession.get(), static_cast<TaskbarProgress*>(&unreachable)}) {
            QVERIFY(!progress->Initialize());
            QVERIFY(!progress->SetState(TaskbarProgressState::kNormal));
            QVERIFY(!progress->SetValue(1, 2));
        }
        // Drops the named connection so it does not stay registered under "unreachable".
        QDBusConnection::disconnectFromBus("unreachable");
    }

  private:
    // Started once in initTestCase and stopped by its destructor when the test object goes.
    PrivateBus bus_;
    // Source of the per-test connection name suffix.
    int connectionCount_ = 0;
    QString senderName_;
    QString listenerName_;
    std::unique_ptr<UpdateRecorder> recorder_;
    std::unique_ptr<LauncherEntryProgress> progress_;
};

QTEST_MAIN(TaskbarProgressTest)
#include "taskbar_progress_test.moc"
