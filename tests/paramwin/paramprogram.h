#pragma once
// The program for the parameter windows' tests: the program's state and the
// parameter windows' hooks reset before and after each test.
#include "params/paramet.h"
#include "programfixture.h"

namespace paramtest {

class ParamProgramBase : public testsupport::ProgramFixture {
  protected:
    void SetUp() override {
        testsupport::ResetProgram();
        ssparams::ParamHooksGet().Reset();
    }
    void TearDown() override {
        testsupport::CloseWindows();
        sslink::FormTableReset();
        ssparams::ParamHooksGet().Reset();
        mainwin::NumLibsReset();
        LinkFixture::TearDown();
    }
};

} // namespace paramtest
