# Precompiled headers: the Qt and standard headers nearly every source of the
# program reads (and GoogleTest for the tests) are compiled once per group of
# targets, not once per source. Each header set is built in a small target
# of its own (ss_pch_<modules>) and reused by every target of its group. A
# target without Qt (the numeric libraries, the simulator's plain C++
# models) keeps its plain compile. The compiler checks each use
# (-Winvalid-pch): a header set it cannot use shows as a warning, never as a
# wrong build.

set(SERVOSTAT_PCH_STD
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstdio> <cstring> <deque>
  <functional> <map> <memory> <mutex> <optional> <set> <string> <utility> <vector>)
set(SERVOSTAT_PCH_CORE
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QList> <QLocale> <QPointer>
  <QRegularExpression> <QString> <QStringList> <QTemporaryDir> <QTimer>)
set(SERVOSTAT_PCH_Gui
  <QCloseEvent> <QFocusEvent> <QKeyEvent> <QMouseEvent> <QPainter> <QPixmap>)
set(SERVOSTAT_PCH_Widgets
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFrame> <QGridLayout> <QGroupBox>
  <QHBoxLayout> <QLabel> <QLineEdit> <QListWidget> <QMdiArea> <QMdiSubWindow>
  <QPlainTextEdit> <QPushButton> <QRadioButton> <QScrollBar> <QTableWidget> <QVBoxLayout>
  <QWidget>)

# Qt's test library defines the test's source and build folders for a
# lookup of test data these tests never use; the folders differ from test
# program to test program and would make one header set unusable for all.
get_target_property(_ss_test_defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _ss_test_defs EXCLUDE REGEX "^QT_TESTCASE_")
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_ss_test_defs})

# Targets are grouped by the Qt modules and test library they see, since
# each module adds its own definition and the compiler accepts a header set
# only under the definitions it was made with. A group of a few sources
# gains nothing from a header set of its own.
set(_ss_pch_modules Core Gui Widgets PrintSupport SerialPort Test)
set(_ss_pch_groups)
servostat_targets(${CMAKE_SOURCE_DIR} _ss_all "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
foreach(t IN LISTS _ss_all)
  get_target_property(sources ${t} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  # A target that hides its symbols compiles differently from the header sets.
  get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
  if(count EQUAL 0 OR visibility)
    continue()
  endif()
  set(links)
  servostat_links(${t} links)
  set(key)
  foreach(m IN LISTS _ss_pch_modules)
    if("Qt6::${m}" IN_LIST links)
      string(APPEND key ${m})
    endif()
  endforeach()
  if(NOT key MATCHES "^Core")
    continue()
  endif()
  if("GTest::gtest" IN_LIST links OR "GTest::gtest_main" IN_LIST links)
    string(APPEND key _gtest)
  endif()
  # The mocs of the target are compiled too.
  math(EXPR count "${count} + 1")
  if(NOT key IN_LIST _ss_pch_groups)
    list(APPEND _ss_pch_groups ${key})
    set(_ss_pch_${key}_targets)
    set(_ss_pch_${key}_sources 0)
  endif()
  list(APPEND _ss_pch_${key}_targets ${t})
  math(EXPR _ss_pch_${key}_sources "${_ss_pch_${key}_sources} + ${count}")
endforeach()

set(_ss_pch_dir ${CMAKE_BINARY_DIR}/pch)
# Written only when its text changes: a new time stamp at every configure
# would compile every header set again.
file(CONFIGURE OUTPUT ${_ss_pch_dir}/pch.cpp
  CONTENT "// The header sets are compiled with this empty source.\n")
foreach(key IN LISTS _ss_pch_groups)
  if(_ss_pch_${key}_sources LESS 6)
    continue()
  endif()
  set(pch ss_pch_${key})
  add_library(${pch} OBJECT ${_ss_pch_dir}/pch.cpp)
  set(headers ${SERVOSTAT_PCH_STD} ${SERVOSTAT_PCH_CORE})
  string(REGEX REPLACE "_gtest$" "" modules ${key})
  foreach(m IN LISTS _ss_pch_modules)
    if(modules MATCHES "${m}")
      target_link_libraries(${pch} PRIVATE Qt6::${m})
      if(m STREQUAL "Gui" OR m STREQUAL "Widgets")
        list(APPEND headers ${SERVOSTAT_PCH_${m}})
      endif()
    endif()
  endforeach()
  if(key MATCHES "_gtest$")
    # Compiled as the test programs that use it are (cmake/testopt.cmake).
    target_compile_options(${pch} PRIVATE ${SERVOSTAT_TEST_OPT})
    target_link_libraries(${pch} PRIVATE GTest::gtest)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${pch} PRIVATE ${headers})
  foreach(t IN LISTS _ss_pch_${key}_targets)
    target_precompile_headers(${t} REUSE_FROM ${pch})
  endforeach()
endforeach()
