#pragma once
// Translation between an assignment parameter's value, the slot and device
// texts of a window row and the pin table entry; the collision rule of two
// slots; decoding and encoding the value field of a parameter.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace devassign {

struct FuncDevRec;

// The slot lists from the palette's texts (texts[n] = palette text n):
// entries 1 to 8 "1" to "8", then the named input slots A, C, F (texts 14
// to 16) and the named output slots A to F (texts 17 to 22).
void SlotListsSet(const QStringList& texts);
// mode 0: stored slot character to slot text (direction 2 = output row);
// any other mode: slot text to stored slot character.
QString GetSlotNO(int mode, const QString& slot, int direction);
// Device code key written into a value for a device code.
QString PackKey(const QString& code);
// Key a device code matches when a value is unpacked.
QString UnpackKey(const QString& code);
// Index of the first device whose name, without its leading blanks, begins
// with `name` (the empty name matches entry 0, the no-device entry); -1 when
// none does.
int DevIndexByName(const std::vector<FuncDevRec>& list, const QString& name);
// Index of the first device whose unpacking key is `key`; -1 when none.
int DevIndexByKey(const std::vector<FuncDevRec>& list, const QString& key);
// 1 when two slots of one device collide (direction 1 = inputs), else 0.
int SlotCmpChk(int direction, const QString& newSlot, const QString& otherSlot);

// The write field of a parameter: data number, write mode, format character
// and six digits, for the item's display type (F1 F2) and the value text.
// Empty when the text does not fit the item (the caller refuses it).
QByteArray WriteField(const QByteArray& dataNo, char writeMode, const QByteArray& format,
                      const QString& value);

// Display text of a parameter's value: display-type character, decimals
// character and six hexadecimal digits.
QString DevValueText(char type, char decimals, const QByteArray& raw);

} // namespace devassign
