// Evaluation: the pilot's sticks and arrows, the contexts and pilot functions in the world's
// order, the displays and the parabola, then buttons and triggers, then each input's active
// script. Displays and the parabola thus show the state before this evaluation's button and
// trigger changes, while the input results already follow them.
#include "equations/SimpleItf.h"
#include "game/PilotItf.h"
#include "toolkit/KeyState.h"

#include <algorithm>
#include <fparser.hh>
#include <iostream>

namespace {

// Every expression's pilot variables, in the order of their names: the four axes (auxiliary x
// and y, right x and y) twice, then the four arrows (left, right, down, up) twice.
constexpr int kAxes = 4;

} // namespace

const PilotItfCallbacks* SimpleItf::callbacks() const {
    return pilotItf != nullptr ? &pilotItf->callbacks : nullptr;
}

// The four axes through the callback table's entries 2 to 5 (their dead zone applied there),
// the four arrows from the key state's arrow-down bytes; all 0 when input is not enabled or
// the record to read is not set.
void SimpleItf::readPilotInputs(bool inputEnabled) {
    pilotInputs_.fill(0.0);
    if (!inputEnabled) {
        return;
    }
    if (const PilotItfCallbacks* table = callbacks()) {
        double (*const axes[kAxes])(int) = {table->pilotJoystickAuxX, table->pilotJoystickAuxY,
                                            table->pilotJoystickRightX, table->pilotJoystickRightY};
        for (int k = 0; k < kAxes; ++k) {
            pilotInputs_[static_cast<std::size_t>(k)] = axes[k] != nullptr ? axes[k](0) : 0.0;
        }
    }
    if (keyState != nullptr) {
        const KeyState::Key arrows[kAxes] = {KeyState::LeftIsDown, KeyState::RightIsDown,
                                             KeyState::DownIsDown, KeyState::UpIsDown};
        for (int k = 0; k < kAxes; ++k) {
            pilotInputs_[static_cast<std::size_t>(kAxes + k)] = keyState->held(arrows[k]) ? 1 : 0;
        }
    }
}

// The world's values, the sixteen pilot variables, the context results once per name group
// and the pilot results, into the kind's array. A null world array counts as zeros.
void SimpleItf::fill(Buffer& buffer, const double* worldValues) const {
    double* slot = buffer.values.data();
    for (int k = 0; k < buffer.copied; ++k) {
        slot[k] = worldValues != nullptr ? worldValues[k] : 0.0;
    }
    for (int k = 0; k < pilotVarCount; ++k) {
        const int group = k / (2 * kAxes); // axes or arrows
        const int item = k % kAxes;        // which axis or arrow
        slot[buffer.pilotAt + k] = pilotInputs_[static_cast<std::size_t>(group * kAxes + item)];
    }
    for (std::size_t k = 0; k < buffer.contextResult.size(); ++k) {
        const int result = buffer.contextResult[k];
        slot[buffer.contextAt + static_cast<int>(k)] =
            result >= 0 && result < static_cast<int>(contextResults_.size())
                ? contextResults_[static_cast<std::size_t>(result)]
                : 0.0;
    }
    for (int k = 0; k < buffer.pfCount; ++k) {
        slot[buffer.pfAt + k] = k < static_cast<int>(pilotResults_.size())
                                    ? pilotResults_[static_cast<std::size_t>(k)]
                                    : 0.0;
    }
}

void SimpleItf::evalActiveContext(const double* worldValues) {
    if (!contextInRange(activeContext_)) {
        return;
    }
    const auto active = static_cast<std::size_t>(activeContext_);
    Buffer& buffer = contextBuffers_[active];
    fill(buffer, worldValues);
    for (int f = 0; f < funcsPerContext; ++f) {
        contextResults_[static_cast<std::size_t>(f)] =
            contexts_[active].functions[static_cast<std::size_t>(f)]->Eval(buffer.values.data());
    }
}

// Each result goes into its "pf" slot at once, so that pilot function i sees those before it.
void SimpleItf::evalPilotFunctions(const double* worldValues) {
    std::fill(pilotResults_.begin(), pilotResults_.end(), 0.0);
    fill(funcBuffer_, worldValues);
    for (std::size_t i = 0; i < pilotFunctions_.size(); ++i) {
        const double result = pilotFunctions_[i]->Eval(funcBuffer_.values.data());
        pilotResults_[i] = result;
        funcBuffer_.values[static_cast<std::size_t>(funcBuffer_.pfAt) + i] = result;
    }
}

void SimpleItf::evalContextsAndPilotFunctions(const SimpleVarVals& values) {
    if (contextFirst_ || pilotFunctions_.empty() || !hasContexts()) {
        if (hasContexts()) {
            evalActiveContext(values.ctxVals);
        }
        if (!pilotFunctions_.empty()) {
            evalPilotFunctions(values.funcVals);
        }
        return;
    }
    const std::string stars(36, '*');
    std::cout << stars << "\n Not equipped to handle pilot first.\n";
    for (int k = 0; k < 6; ++k) {
        std::cout << stars << "\n";
    }
    std::cout << std::flush;
    evalPilotFunctions(values.funcVals);
    evalActiveContext(values.ctxVals);
}

int SimpleItf::eval(const SimpleVarVals& values, double* inputResults, int* discreteResults,
                    bool inputEnabled) {
    if (!parsed_) {
        std::cout << "SimpleItf::eval: Must parse before interface can be evaluated." << std::endl;
        return 0;
    }
    readPilotInputs(inputEnabled);
    evalContextsAndPilotFunctions(values);
    if (!inputs_.empty()) {
        fill(inputBuffer_, values.inpVals);
    }
    if (!triggers_.empty()) {
        fill(triggerBuffer_, values.trigVals);
    }
    if (!displays_.empty()) {
        displayValues.resize(displays_.size());
        fill(displayBuffer_, values.dispVals);
        for (std::size_t d = 0; d < displays_.size(); ++d) {
            displayValues[d] = displays_[d]->Eval(displayBuffer_.values.data());
        }
    }
    if (parabolaDefined_) {
        fill(parabolaBuffer_, values.pblaVals);
        for (std::size_t k = 0; k < parabola_.size(); ++k) {
            parabolaCoeffs_[k] = parabola_[k]->Eval(parabolaBuffer_.values.data());
        }
    }

    int result = 0;
    if (pollButtons()) {
        result |= 1;
    }
    if (fireTriggers()) {
        result |= 2;
    }

    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        Input& input = inputs_[i];
        double value = 0.0;
        if (input.active >= 0 && input.active < static_cast<int>(input.scripts.size())) {
            value = input.scripts[static_cast<std::size_t>(input.active)]->Eval(
                inputBuffer_.values.data());
        }
        if (inputResults != nullptr) {
            inputResults[i] = value;
        }
    }
    for (std::size_t i = 0; i < discreteInputs_.size(); ++i) {
        const DiscreteInput& input = discreteInputs_[i];
        int value = 0;
        if (input.active >= 0 && input.active < static_cast<int>(input.categoryValues.size())) {
            value = input.categoryValues[static_cast<std::size_t>(input.active)];
        }
        if (discreteResults != nullptr) {
            discreteResults[i] = value;
        }
    }
    return result;
}

int SimpleItf::eval(double* /*inputResults*/, int* /*discreteResults*/) {
    std::cout << "Outdated use of SimpleItf::eval: must update to SimpleVarVals version."
              << std::endl;
    return 0;
}

void SimpleItf::evalDisplays() {
    std::cout << "SimpleItf::evalDisplays:  Not used any more" << std::endl;
}

void SimpleItf::resetInputs() {
    for (Input& input : inputs_) {
        input.active = 0;
    }
    for (DiscreteInput& input : discreteInputs_) {
        input.active = input.defaultCategory;
    }
    for (Trigger& trigger : triggers_) {
        trigger.armed = false;
    }
}
