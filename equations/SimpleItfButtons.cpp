// Buttons, switches and triggers. A switch acts on its button's press: it moves inputs to other
// scripts and discrete inputs to other categories at once. A trigger's press arms it and works
// out the changes it will make; they are made when its equation crosses zero in its direction.
//
// Action values of a script action (count = the input's scripts):
//   -2 next script, from the last back to 0;  -1 previous, from 0 to the last;
//   0 .. count - 1 that script;               anything else nothing.
// A category action takes the same values over the categories, and count + k (k below count)
// toggles between category k and the default: k while the default is active, else the default.
// An action naming an input outside the counts, or an input with no scripts or categories,
// does nothing.
#include "equations/SimpleItf.h"
#include "game/PilotItf.h"

#include <fparser.hh>
#include <iostream>

namespace {

// Slots 1 to 8 take the pilot's logical buttons; slots 13 to 16 the hat's bits 3 to 0
// (left 8, down 4, right 2, up 1).
constexpr int kButtonSlots[] = {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16};
constexpr int kFirstHatSlot = 13;
constexpr int kHatSlots = 4;

} // namespace

int SimpleItf::scriptAfter(int active, int value, int count) {
    if (count <= 0 || active < 0 || active >= count) {
        return value >= 0 && value < count ? value : -1;
    }
    if (value == -2) {
        return active + 1 < count ? active + 1 : 0;
    }
    if (value == -1) {
        return active > 0 ? active - 1 : count - 1;
    }
    return value >= 0 && value < count ? value : -1;
}

int SimpleItf::categoryAfter(int active, int defaultCategory, int value, int count) {
    if (count > 0 && value >= count && value < 2 * count) {
        return active == defaultCategory ? value - count : defaultCategory;
    }
    return scriptAfter(active, value, count);
}

bool SimpleItf::pollButtons() {
    const PilotItfCallbacks* table = callbacks();
    for (int slot = 1; slot <= 8; ++slot) {
        const auto s = static_cast<std::size_t>(slot);
        previousButtons_[s] = buttons_[s];
        const bool down = table != nullptr && table->pilotJoystickButton != nullptr &&
                          table->pilotJoystickButton(0, slot) != 0;
        buttons_[s] = down ? 1 : 0;
    }
    const unsigned char hat = table != nullptr && table->pilotJoystickRawButton != nullptr
                                  ? table->pilotJoystickRawButton(0, 0)
                                  : 0;
    for (int k = 0; k < kHatSlots; ++k) {
        const auto s = static_cast<std::size_t>(kFirstHatSlot + k);
        previousButtons_[s] = buttons_[s];
        buttons_[s] = (hat >> (kHatSlots - 1 - k)) & 1;
    }

    bool changed = false;
    for (const int slot : kButtonSlots) {
        const auto s = static_cast<std::size_t>(slot);
        if (buttons_[s] != 0 && previousButtons_[s] == 0) {
            changed = applyButtonActions(slot) || changed;
        }
    }
    // Triggers armed by a press see the state after every switch of this poll has acted.
    for (const int slot : kButtonSlots) {
        const auto s = static_cast<std::size_t>(slot);
        if (buttons_[s] != 0 && previousButtons_[s] == 0) {
            armTriggers(slot);
        }
    }
    return changed;
}

bool SimpleItf::applyButtonActions(int button) {
    bool changed = false;
    for (const Switch& control : switches_) {
        if (control.button != button) {
            continue;
        }
        for (const Action& action : control.scriptActions) {
            if (action.target < 0 || action.target >= static_cast<int>(inputs_.size())) {
                continue;
            }
            Input& input = inputs_[static_cast<std::size_t>(action.target)];
            const int next =
                scriptAfter(input.active, action.value, static_cast<int>(input.scripts.size()));
            if (next >= 0 && next != input.active) {
                input.active = next;
                updateTriggerArming(action.target, next, false);
                changed = true;
            }
        }
        for (const Action& action : control.categoryActions) {
            if (action.target < 0 || action.target >= static_cast<int>(discreteInputs_.size())) {
                continue;
            }
            DiscreteInput& input = discreteInputs_[static_cast<std::size_t>(action.target)];
            const int next = categoryAfter(input.active, input.defaultCategory, action.value,
                                           static_cast<int>(input.categoryValues.size()));
            if (next >= 0 && next != input.active) {
                input.active = next;
                updateTriggerArming(action.target, next, true);
                changed = true;
            }
        }
    }
    return changed;
}

bool SimpleItf::anyPending(const Trigger& trigger) const {
    for (const Action& action : trigger.scriptActions) {
        if (action.pending) {
            return true;
        }
    }
    for (const Action& action : trigger.categoryActions) {
        if (action.pending) {
            return true;
        }
    }
    return false;
}

// Next and previous (and a toggle) are always pending; a given script or category only when it
// is not the active one.
void SimpleItf::armTriggers(int button) {
    for (Trigger& trigger : triggers_) {
        if (trigger.button != button) {
            continue;
        }
        for (Action& action : trigger.scriptActions) {
            action.pending = false;
            if (action.target < 0 || action.target >= static_cast<int>(inputs_.size())) {
                continue;
            }
            const Input& input = inputs_[static_cast<std::size_t>(action.target)];
            const int next =
                scriptAfter(input.active, action.value, static_cast<int>(input.scripts.size()));
            action.pendingValue = next;
            action.pending = next >= 0 && (action.value < 0 || next != input.active);
        }
        for (Action& action : trigger.categoryActions) {
            action.pending = false;
            if (action.target < 0 || action.target >= static_cast<int>(discreteInputs_.size())) {
                continue;
            }
            const DiscreteInput& input = discreteInputs_[static_cast<std::size_t>(action.target)];
            const int count = static_cast<int>(input.categoryValues.size());
            const int next =
                categoryAfter(input.active, input.defaultCategory, action.value, count);
            action.pendingValue = next;
            action.pending =
                next >= 0 && (action.value < 0 || action.value >= count || next != input.active);
        }
        trigger.armed = anyPending(trigger);
        if (trigger.armed) {
            trigger.current = trigger.equation->Eval(triggerBuffer_.values.data());
            trigger.previous = trigger.current;
        }
    }
}

void SimpleItf::updateTriggerArming(int input, int value, bool discrete) {
    for (Trigger& trigger : triggers_) {
        if (!trigger.armed) {
            continue;
        }
        for (Action& action : discrete ? trigger.categoryActions : trigger.scriptActions) {
            if (action.pending && action.target == input && action.pendingValue == value) {
                action.pending = false;
            }
        }
        trigger.armed = anyPending(trigger);
    }
}

// Zero reached from the direction's side: rising (+1) from below, falling (-1) from above,
// either way for 0. A value that is not a number on either side (a craft whose numbers ran
// away) crosses nothing, so it never switches the pilot's scripts.
bool SimpleItf::crosses(double before, double after, int direction) {
    if (!(after * before <= 0.0)) {
        return false;
    }
    if (direction > 0) {
        return before < 0.0;
    }
    if (direction < 0) {
        return before > 0.0;
    }
    return true;
}

bool SimpleItf::fireTriggers() {
    bool fired = false;
    for (Trigger& trigger : triggers_) {
        if (!trigger.armed) {
            continue;
        }
        trigger.previous = trigger.current;
        trigger.current = trigger.equation->Eval(triggerBuffer_.values.data());
        if (!crosses(trigger.previous, trigger.current, trigger.direction)) {
            continue;
        }
        fired = true;
        trigger.armed = false;
        for (Action& action : trigger.scriptActions) {
            if (action.pending) {
                action.pending = false;
                inputs_[static_cast<std::size_t>(action.target)].active = action.pendingValue;
                updateTriggerArming(action.target, action.pendingValue, false);
            }
        }
        for (Action& action : trigger.categoryActions) {
            if (action.pending) {
                action.pending = false;
                discreteInputs_[static_cast<std::size_t>(action.target)].active =
                    action.pendingValue;
                updateTriggerArming(action.target, action.pendingValue, true);
            }
        }
    }
    return fired;
}

// Evaluates as eval would, with sticks and arrows counting, and puts back every kept result.
bool SimpleItf::testTriggers(const SimpleVarVals& values) {
    if (!parsed_) {
        std::cout << "SimpleItf::testTriggers: Must parse before triggers can be tested."
                  << std::endl;
        return false;
    }
    if (triggers_.empty()) {
        return false;
    }
    const auto pilotInputs = pilotInputs_;
    const auto contextResults = contextResults_;
    const auto pilotResults = pilotResults_;
    readPilotInputs(true);
    evalContextsAndPilotFunctions(values);
    fill(triggerBuffer_, values.trigVals);
    bool fires = false;
    for (Trigger& trigger : triggers_) {
        if (trigger.armed &&
            crosses(trigger.current, trigger.equation->Eval(triggerBuffer_.values.data()),
                    trigger.direction)) {
            fires = true;
            break;
        }
    }
    pilotInputs_ = pilotInputs;
    contextResults_ = contextResults;
    pilotResults_ = pilotResults;
    return fires;
}

bool SimpleItf::anyTriggersArmed() const {
    if (!parsed_) {
        std::cout << "SimpleItf::anyTriggersArmed: Must parse before triggers can be tested."
                  << std::endl;
        return false;
    }
    for (const Trigger& trigger : triggers_) {
        if (trigger.armed) {
            return true;
        }
    }
    return false;
}

// "TrigA" to "TrigZ" for triggers 0 to 25; later ones by their number ("Trig26"), so that a
// name stays printable text.
std::string SimpleItf::triggerName(int trigger) {
    if (trigger >= 0 && trigger < 26) {
        return std::string("Trig") + static_cast<char>('A' + trigger);
    }
    return "Trig" + std::to_string(trigger);
}

int SimpleItf::getArmedTriggerDisplays(std::string names[maxTriggerDisplays],
                                       double values[maxTriggerDisplays]) const {
    int filled = 0;
    for (std::size_t t = 0; t < triggers_.size() && filled < maxTriggerDisplays; ++t) {
        if (triggers_[t].armed) {
            names[filled] = triggerName(static_cast<int>(t));
            values[filled] = triggers_[t].current;
            ++filled;
        }
    }
    return filled;
}
