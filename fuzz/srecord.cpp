// S-record files of the download tool, turned into memory images: the
// application image, and the write-control program's image placed by the
// information file.
#include "fuzzcommon.h"
#include "tools/romburn/common.h"
#include "tools/romburn/sfmt.h"

#include <QTemporaryDir>

namespace {

const QString kInf = QStringLiteral(SERVOSTAT_SOURCE_DIR "/tests/romburn/data/fw.inf");

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Start();
    return 0;
}

// Input: byte 0 picks single records, the application image or the
// write-control image; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static QTemporaryDir* dir = new QTemporaryDir; // lives for the whole run
    const QByteArray in(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString src = dir->filePath(QStringLiteral("app.mot"));
    const QString img = dir->filePath(QStringLiteral("app.dat"));
    romburn::RomReset();
    switch (data[0] % 3) {
    case 0: {
        romburn::Image image;
        qint64 last = -1;
        int n = 0;
        for (const QByteArray& line : in.split('\n')) {
            if (!romburn::readRecData(QString::fromLatin1(line.trimmed()), image, last, ++n))
                break;
        }
        break;
    }
    case 1:
        fuzzing::WriteAll(src, in);
        romburn::chkSfmtFile(src);
        romburn::makeMap(src, img, false);
        break;
    default:
        fuzzing::WriteAll(src, in);
        if (romburn::chkinfFile(kInf))
            romburn::makeMap2(src, img, kInf);
        break;
    }
    QFile::remove(img);
    return 0;
}
