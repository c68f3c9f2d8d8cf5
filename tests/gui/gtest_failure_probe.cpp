// A Qt Test program whose only test reports a GoogleTest failure: it must end as failed.
#include <gtest/gtest.h>
#include <QTest>

class GtestFailureProbe : public QObject {
    Q_OBJECT
  private slots:
    void helperFailureFailsTheTest() { ADD_FAILURE() << "reported by a shared helper"; }
};

QTEST_MAIN(GtestFailureProbe)
#include "gtest_failure_probe.moc"
