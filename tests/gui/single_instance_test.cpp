/*
 * Checks that only one copy of the program runs per session, by running the probe program
 * VELMORA_INSTANCE_PROBE as child processes. Session gives each case a temporary folder with its
 * own runtime folder and TMPDIR. Holder starts a copy in a hold mode that reports "held" on its
 * first output line and keeps the guard until its input closes. StartCopy runs a plain copy and
 * returns its exit code: 1 when another copy holds the guard, 0 when it gets it. The lock file
 * Velmoralist_to_csv lives in XDG_RUNTIME_DIR or, without one, in a velmora-<uid> folder under
 * TMPDIR that must be the user's own directory with mode 0700.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each case has its own folders: parallel tests and a real session never share a lock.
struct Session {
    QTemporaryDir folder;
    QString runtimeFolder = folder.filePath("runtime");
    QString temporaryFolder = folder.filePath("tmp");

    Session() {
        QDir().mkpath(runtimeFolder);
        QDir().mkpath(temporaryFolder);
        // chmod after mkpath sets the mode to exactly 0700, whatever mkpath left under the umask.
        chmod(runtimeFolder.toLocal8Bit().constData(), 0700);
    }

    // The program's environment: the runtime folder, or with `withRuntimeFolder` false none.
    QProcessEnvironment Environment(bool withRuntimeFolder = true) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing first drops any runtime folder inherited from the real session, so passing
        // false really leaves the program without one.
        environment.remove("XDG_RUNTIME_DIR");
        if (withRuntimeFolder) environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
        environment.insert("TMPDIR", temporaryFolder);
        return environment;
    }

    QString PrivateFolder() const {
        // The uid makes the name per user, so the lock is shared only by copies of the same user.
        return temporaryFolder + "/velmora-" + QString::number(getuid());
    }
};

// A copy that holds the guard until the test lets it go; it also lets go when the test program
// ends, as its input closes.
class Holder {
  public:
    bool Start(const QProcessEnvironment& environment, const QString& mode = "--hold") {
        process_.setProcessEnvironment(environment);
        process_.start(VELMORA_INSTANCE_PROBE, {mode});
        // Waits up to 10 s for the first line; a copy that never reports counts as not holding.
        if (!process_.waitForReadyRead(10000)) return false;
        // A second word, when present, is kept as a process id so the destructor can kill that
        // process.
        const QList<QByteArray> words = process_.readLine().trimmed().split(' ');
        if (words.size() > 1) child_ = words[1].toInt();
        return words[0] == "held";
    }
    ~Holder() {
        // The extra process is killed first, so it cannot outlive the test even after the holder
        // itself has ended.
        if (child_ > 0) kill(child_, SIGKILL);
        if (process_.state() == QProcess::NotRunning) return;
        // Closing the input tells the holder to let go and exit normally; it is killed only if it
        // has not ended within 10 s.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
    }
    QProcess& process() { return process_; }

  private:
    QProcess process_;
    pid_t child_ = 0;
};

int StartCopy(const QProcessEnvironment& environment) {
    QProcess copy;
    copy.setProcessEnvironment(environment);
    copy.start(VELMORA_INSTANCE_PROBE, {});
    // A timeout or a crash gives -1, which never matches the expected 0 or 1.
    if (!copy.waitForFinished(10000) || copy.exitStatus() != QProcess::NormalExit) return -1;
    return copy.exitCode();
}

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

  private slots:
    // Both later copies exit 1 and the holder keeps running, so a refused copy neither takes nor
    // frees the guard.
    void secondCopyEndsWithExitCode1() {
        Session session;
        Holder first;
        QVERIFY(first.Start(session.Environment()));
        QCOMPARE(StartCopy(session.Environment()), 1);
        QCOMPARE(StartCopy(session.Environment()), 1);
        QCOMPARE(first.process().state(), QProcess::Running);
        QVERIFY(QFileInfo::exists(session.runtimeFolder + "/Velmoralist_to_csv"));
    }

    void laterStartSucceedsOnceTheFirstHasEnded_data() {
        QTest::addColumn<bool>("crashed");
        QTest::newRow("closed") << false;
        QTest::newRow("killed") << true;
    }

    // A killed holder runs no cleanup, yet the next copy still gets 0, so the guard has to go away
    // when its process ends.
    void laterStartSucceedsOnceTheFirstHasEnded() {
        QFETCH(bool, crashed);
        Session session;
        Holder first;
        QVERIFY(first.Start(session.Environment()));
        QProcess& process = first.process();
        if (crashed) {
            process.kill();  // SIGKILL: no destructor runs
        } else {
            process.closeWriteChannel();
        }
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), crashed ? QProcess::CrashExit : QProcess::NormalExit);
        QCOMPARE(StartCopy(session.Environment()), 0);
    }

    // The holder starts another program, then is killed; that program still runs until Holder's
    // destructor kills it, but a new copy gets 0, so it has not inherited the guard.
    void aProgramStartedByTheFirstDoesNotInheritTheGuard() {
        Session session;
        Holder first;
        QVERIFY(first.Start(session.Environment(), "--hold-with-child"));
        first.process().kill();
        QVERIFY(first.process().waitForFinished(10000));
        QCOMPARE(StartCopy(session.Environment()), 0);
    }

    // The holder uses the other session's folders, so a copy in this session must still start with
    // 0.
    void anotherSessionDoesNotBlock() {
        Session mine;
        Session other;
        Holder first;
        QVERIFY(first.Start(other.Environment()));
        QCOMPARE(StartCopy(mine.Environment()), 0);
    }

    // With no runtime folder both copies fall back to the private folder; lstat is used so a link
    // there would not pass the directory, mode and owner checks.
    void withoutARuntimeFolderAPrivateFolderHoldsTheLock() {
        Session session;
        Holder first;
        QVERIFY(first.Start(session.Environment(false)));
        QCOMPARE(StartCopy(session.Environment(false)), 1);
        struct stat folder {};
        QCOMPARE(lstat(session.PrivateFolder().toLocal8Bit().constData(), &folder), 0);
        QVERIFY(S_ISDIR(folder.st_mode));
        QCOMPARE(folder.st_mode & 0777, 0700u);
        QCOMPARE(folder.st_uid, getuid());
        QVERIFY(QFileInfo::exists(session.PrivateFolder() + "/Velmoralist_to_csv"));
    }

    // A runtime folder that is named but does not exist leads to the same private folder as having
    // none.
    void aRuntimeFolderThatIsGoneFallsBackToThePrivateFolder() {
        Session session;
        QVERIFY(QDir(session.runtimeFolder).removeRecursively());
        Holder first;
        QVERIFY(first.Start(session.Environment()));
        QCOMPARE(StartCopy(session.Environment()), 1);
        QVERIFY(QFileInfo::exists(session.PrivateFolder() + "/Velmoralist_to_csv"));
    }

    void anUnsafePrivateFolderIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("others may write") << "open";
        QTest::newRow("a link to elsewhere") << "link";
        QTest::newRow("another user's") << "foreign";
    }

    // Each row leaves a wrong private folder in place: world-writable, a link to another folder,
    // or owned by another uid. The copy must exit 1 and create no lock file, neither there nor at
    // the link's target; the last row needs root for chown and is skipped otherwise.
    void anUnsafePrivateFolderIsRefused() {
        QFETCH(QString, kind);
        Session session;
        const QByteArray folder = session.PrivateFolder().toLocal8Bit();
        const QString elsewhere = session.folder.filePath("elsewhere");
        if (kind == "open") {
            QVERIFY(mkdir(folder.constData(), 0700) == 0);
            QVERIFY(chmod(folder.constData(), 0777) == 0);
        } else if (kind == "link") {
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(chmod(elsewhere.toLocal8Bit().constData(), 0700) == 0);
            QVERIFY(symlink(elsewhere.toLocal8Bit().constData(), folder.constData()) == 0);
        } else {
            if (geteuid() != 0) QSKIP("only root can give a folder to another user");
            QVERIFY(mkdir(folder.constData(), 0700) == 0);
            QVERIFY(chown(folder.constData(), 65534, 65534) == 0);
        }
        QCOMPARE(StartCopy(session.Environment(false)), 1);
        QVERIFY(!QFileInfo::exists(session.PrivateFolder() + "/Velmoralist_to_csv"));
        QVERIFY(!QFileInfo::exists(elsewhere + "/Velmoralist_to_csv"));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
