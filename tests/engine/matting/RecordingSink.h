#pragma once

#include "engine/interface/NyExCancel.h"
#include "engine/interface/XuUI.h"

#include <vector>

namespace mattingtest {

/// Records every fraction it receives; throws NyExCancel on the report numbered cancelAt (from 1).
class RecordingSink : public tessel::utility::XuUI
{
public:
    explicit RecordingSink(int cancelAt = 0) : cancelAt_(cancelAt) { }

    void report(float fraction, const std::string & = std::string()) override
    {
        fractions.push_back(fraction);
        if (cancelAt_ > 0 && int(fractions.size()) == cancelAt_)
            throw NyExCancel();
    }

    std::vector<float> fractions;

private:
    int cancelAt_;
};

} // namespace mattingtest
