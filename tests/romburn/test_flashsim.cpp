// The simulated flash loader as a program: its usage on request and its
// refusals.
#include "tests/romburn/support.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Each case runs the real program to its end. Usage that was asked for goes to standard output
// with exit code 0, even when --help follows other arguments. Without arguments the same usage
// goes to standard error with 2, and an unreadable file gives 1.
TEST(FlashsimProgram, HelpPrintsTheUsageAndRefusalsSayWhy) {
    const QString inf = rbtest::DataDir() + "/fw.inf";
    struct Case {
        QStringList args;
        int exit;
        const char* out; // on standard output
        const char* err; // on standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: flashsim INFO-FILE", ""},
        {{"-h"}, 0, "Usage: flashsim INFO-FILE", ""},
        {{inf, "program", "--help"}, 0, "Usage: flashsim INFO-FILE", ""},
        {{}, 2, "", "Usage: flashsim INFO-FILE"},
        {{"/no/such/file.inf"}, 1, "", "cannot read /no/such/file.inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(QStringLiteral(FLASHSIM_PATH), c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exit);
        const QByteArray out = p.readAllStandardOutput(), err = p.readAllStandardError();
        // Emptiness must agree in both directions: output where no text is expected fails, and so
        // does silence where one is. The contains check alone would miss stray output.
        EXPECT_EQ(out.isEmpty(), !*c.out) << out.constData();
        EXPECT_TRUE(out.contains(c.out)) << out.constData();
        EXPECT_EQ(err.isEmpty(), !*c.err) << err.constData();
        EXPECT_TRUE(err.contains(c.err)) << err.constData();
    }
}

} // namespace
