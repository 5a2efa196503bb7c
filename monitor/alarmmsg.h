#pragma once
// The alarm message file of the amplifier type (`AlarmMsgFile`): fixed
// 129-byte records of code, line count, display number, name and one text
// line; an alarm's further text lines sit in the records after it. Shared
// by the current alarm and the alarm history.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace monitor {

constexpr int AlarmRecLen = 129;

struct AlarmMsgRec {
    QByteArray Code;     // 3
    QByteArray LineCnt;  // 2
    QByteArray DispNo;   // 9
    QByteArray AlmName;  // 23
    QByteArray TextLine; // 90
};
// Every field blank.
void AlarmRecClear(AlarmMsgRec& rec);

// An alarm as the windows show it.
struct AlarmText {
    QString DispNo;    // display number as stored
    QString Name;      // name as stored
    QStringList Lines; // text lines, trailing blanks removed
};

// Opens the alarm message file of the type for reading; RunError when it
// cannot be opened.
void AlarmFileOpen(QFile& f);

// Looks `code` (two characters) up from record 1: the first record whose
// columns 1-2 equal it, with the text lines its line count gives (line 1 of
// the record, lines 2 to n from the records after it). A code the file does
// not hold gives display number "AL" + code, a blank name and one empty
// line. RunError when the line count runs past the end of the file.
AlarmText AlarmLookup(QFile& f, const QByteArray& code);

} // namespace monitor
