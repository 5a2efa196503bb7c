#pragma once
// The information file of the amplifier's flash memory and the conversion of
// S-record files into memory images (byte at offset = address, gaps 0xFF).
// Every routine returns true or false; a failure has set ErrText and/or added
// to the error trace.
#include "tools/romburn/common.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace romburn {

// A memory image: bytes[i] is the byte at address base + i.
struct Image {
    uint32_t base = 0;
    QByteArray bytes;
};

// Largest image the conversion builds: far beyond any amplifier's flash, and
// it keeps a record with a wild address from asking for gigabytes.
constexpr qint64 MaxImageBytes = 16 * 1024 * 1024;

// Reads the information file into `layout` alone; the layout in use stays.
bool InfRead(const QString& path, InfLayout& layout);
// Reads the information file into the module state: the whole layout of a
// file read to its end, nothing of a refused one.
bool chkinfFile(const QString& path);
// True when the file's first non-empty line begins with "S0".
bool chkSfmtFile(const QString& path);
// Places one record's data in the image. `last` is the address of its last
// data byte, or -1 for a record without data. `lineNo` only names the record
// in the trace.
bool readRecData(const QString& line, Image& image, qint64& last, int lineNo = 0);
// Grows an image that starts at address 0 to at least `count` bytes of 0xFF.
bool makeBuff(Image& image, qint64 count);
// Application image file: byte n = address n.
bool makeMap(const QString& source, const QString& imagePath, bool progress);
// Write-control program image file: byte n = address UserAreaStart + n.
bool makeMap2(const QString& source, const QString& imagePath, const QString& infPath);

} // namespace romburn
