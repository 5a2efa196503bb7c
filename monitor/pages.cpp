#include "monitor/pages.h"

#include "monitor/alarm_frm.h"
#include "monitor/alarmhis_frm.h"
#include "monitor/monidsp_frm.h"

#include <iterator>

namespace monitor {

namespace {

template <class T> QWidget* Make() {
    return new T;
}
template <class T> bool Load(QWidget* w) {
    auto* f = qobject_cast<T*>(w);
    return f && f->Form_Load();
}

const PageEntry kPages[] = {
    {"alarm_frm", &Make<alarm_frm>, &Load<alarm_frm>},       // Alarm menu, item 0
    {"alarmhis_frm", &Make<alarmhis_frm>, &Load<alarmhis_frm>}, // Alarm menu, item 1
    {"monidsp_frm", &Make<monidsp_frm>, &Load<monidsp_frm>}, // Monitor menu, item 0
};

} // namespace

const PageEntry* PageFind(const QString& name) {
    for (const PageEntry& p : kPages)
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

} // namespace monitor
