// ampsim started as a program of its own, as scripts/run starts it, and
// single requests on its pseudo-terminal.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "wiresum.h"

class AmpsimProcessTest : public ::testing::Test {
  protected:
    // Starts ampsim with `args`; false when it did not offer its line (a
    // loaded machine may take a while).
    bool StartAmpsim(const QStringList& args) {
        proc.start(QStringLiteral(AMPSIM_PATH), args);
        QByteArray tty;
        for (int i = 0; i < 600 && !tty.endsWith('\n') && proc.state() != QProcess::NotRunning; ++i) {
            proc.waitForReadyRead(100);
            tty += proc.readLine();
        }
        if (!tty.endsWith('\n'))
            return false;
        fd = ::open(tty.trimmed().constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return false;
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
        return true;
    }
    void TearDown() override {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (proc.state() != QProcess::NotRunning) {
            proc.terminate();
            proc.waitForFinished(30000);
        }
    }
    // One request; the reply's status letter and data ("" when none came).
    QByteArray Ask(const QByteArray& cmd, const QByteArray& data, const QByteArray& station = {}) {
        const QByteArray body = station + cmd + '\x02' + data + '\x03';
        const QByteArray req = '\x01' + body + Sum(body);
        if (::write(fd, req.constData(), size_t(req.size())) != req.size())
            return {};
        const QByteArray got = ReadAnswer(fd);
        if (got.size() < 5)
            return {};
        return got.mid(1 + station.size(), got.size() - 4 - station.size());
    }

    QProcess proc;
    int fd = -1;
};
