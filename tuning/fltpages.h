#pragma once
// The two pages that set the vibration filters: the filter settings page of
// the tuning pages (`fltset_frm`, which edits the tuning cache and writes
// it at once only while continuous writing is on) and the machine
// analyser's resonance-filter page (`nfset_frm`, which reads the amplifier
// on every activation and writes on OK). Both hold machine resonance
// filters 1 and 2 (frequency and depth) and the adaptive vibration
// suppression (sensitivity, filter hold) under the same control names, so
// that the shared enable rules act on either.
#include "tuning/tunform.h"

class QCheckBox;
class QComboBox;
class QGridLayout;

namespace tuning {

class FilterPage : public TunForm {
    Q_OBJECT
  public:
    QCheckBox *Check2 = nullptr, *Check3 = nullptr, *Check4 = nullptr, *Check5 = nullptr;
    QComboBox *Combo2 = nullptr, *Combo3 = nullptr, *Combo4 = nullptr, *Combo5 = nullptr,
              *Combo6 = nullptr;
    QLabel* Picture5 = nullptr;

    // Fills both frequency lists (31 items) and both depth lists (4 items)
    // in list order.
    void Init();

  protected:
    // Names of the caption labels, which differ between the two pages.
    struct Names {
        QString freq1, freq2, hz1, hz2, depth1, depth2, db1, db2, sens;
    };
    FilterPage(const QString& name, const Names& n);

    // Sets a check box as a click would: its rule runs when it changes.
    void SetCheck(QCheckBox* box, bool on);
    // Shows a resonance filter word in its check box and lists.
    void ShowNotch(const QString& word, QCheckBox* check, QComboBox* freq, QComboBox* depth);
    // Shows the adaptive vibration suppression of `word`.
    void ShowAdapt(const QString& word);
    // The rules for Check2, Check3, Check4 in that order.
    void ApplyRules();
    // The filter-2 items: hidden on types 11 and 13.
    QWidgetList Filter2Group() const;
    // The hidden key combination on types 11 and 13: the block check, then
    // the filter-2 items, whatever the check found.
    bool Form_KeyDown(QKeyEvent* e) override;

    QGridLayout* grid_ = nullptr;
    Names names_;
};

class fltset_frm : public FilterPage {
    Q_OBJECT
  public:
    fltset_frm();
    bool Form_Load();
    void Command1_Click(int index) override;
    QCheckBox* Check1 = nullptr; // Check1(0), low-pass filter on
};

class nfset_frm : public FilterPage {
    Q_OBJECT
  public:
    nfset_frm();
    bool Form_Load();
    void Form_Activate() override;
    void Command1_Click(int index) override;
    // The three words as read at the last activation.
    QString Filter1Value, Filter2Value, AdaptiveValue;
};

} // namespace tuning
