/*
 * Keeps what a world sets up for its student equations and turns it into parsed expressions and
 * the value arrays they are evaluated on. Contexts, constants and variable lists are stored per
 * kind of expression while parsed_ is unset; parseExpr then joins a kind's names into one list for
 * the parser, and makeBuffers lays out the arrays in that same order. The two must change
 * together, since an expression reads its values by position. After the parse, the selection calls
 * and getters work on the filled tables and meet a bad index with a console line or a neutral
 * value.
 */
#include "equations/SimpleItf.h"

#include "equations/ExpressionBounds.h"
#include "framework/PlainText.h"

#include <algorithm>
#include <fparser.hh>
#include <iostream>
#include <utility>

// The trailing comma joins this list to arrowVarNames, which parseExpr appends directly. The two
// lists together must hold pilotVarCount names, because makeBuffer places the following slots by
// that number.
const char* const SimpleItf::stickVarNames =
    "stickHL,stickVL,stickHR,stickVR,stickLH,stickLV,stickRH,stickRV,";
const char* const SimpleItf::arrowVarNames =
    "arrowLeft,arrowRight,arrowDown,arrowUp,ArroLeft,ArrowRight,ArrowDown,ArrowUp";

namespace {

void say(const std::string& line) {
    std::cout << line << std::endl;
}

// The number of names in a comma list as the expression parser counts them when the list is
// followed by further names: one more than its commas, none for an empty list.
int nameCount(const std::string& list) {
    if (list.empty()) {
        return 0;
    }
    int count = 1;
    for (const char c : list) {
        count += c == ',' ? 1 : 0;
    }
    return count;
}

} // namespace

SimpleItf::SimpleItf() {
    clear();
}

// Defined here rather than in the header because the members own FunctionParser objects, and
// destroying them needs the complete type that fparser.hh gives.
SimpleItf::~SimpleItf() {
    say("Entering SimpleItf destructor");
    clear();
    say("Leaving SimpleItf destructor");
}

// Unsetting parsed_ reopens the setters. The files read ahead, keyState and pilotItf are left
// alone too, so a world may hand those over before it clears.
void SimpleItf::clear() {
    parsed_ = false;
    if (log_.is_open()) {
        log_.close();
    }
    contextFirst_ = true;
    resultNames_.clear();
    aliasGroups_ = 0;
    aliasNames_.clear();
    activeContext_ = 0;
    contexts_.clear();
    contextResults_.clear();

    funcConstants_ = {};
    funcVariables_ = {};
    pilotFunctions_.clear();
    pilotResults_.clear();

    inputConstants_ = {};
    inputVariables_ = {};
    inputs_.clear();
    discreteInputs_.clear();
    categoryUses_.clear();

    triggerConstants_ = {};
    triggerVariables_ = {};
    triggers_.clear();
    switches_.clear();

    displayConstants_ = {};
    displayVariables_ = {};
    displayNames_.clear();
    displays_.clear();
    displayValues.clear();
    nDisplays = 0;
    // A world's own display limit is lost here, so it has to be set after clear.
    maxDisplays = defaultMaxDisplays;
    nPlots = 0;

    parabolaDefined_ = false;
    for (auto& coefficient : parabola_) {
        coefficient.reset();
    }
    parabolaCoeffs_.fill(0.0);
    parabolaConstants_ = {};
    parabolaVariables_ = {};

    nCtsSettings = 0;
    ctsSettings.fill(0.0);
    nDiscSettings = 0;
    discSettings.fill(0);

    buttons_.fill(0);
    previousButtons_.fill(0);

    contextBuffers_.clear();
    funcBuffer_ = {};
    inputBuffer_ = {};
    triggerBuffer_ = {};
    displayBuffer_ = {};
    parabolaBuffer_ = {};
    pilotInputs_.fill(0.0);
}

// Guards the set-up calls: true means refused, and the caller returns without a change. parseExpr
// hands names and constants to a parser as it parses, so a later change would not reach
// expressions already parsed.
bool SimpleItf::refusedAfterParse(const char* operation) const {
    if (parsed_) {
        say(std::string("SimpleItf::") + operation + ": Must call this function before parsing.");
    }
    return parsed_;
}

// With no contexts this refuses index 0 as well, so callers need no separate test before they
// index contexts_.
bool SimpleItf::contextInRange(int context) const {
    return context >= 0 && context < static_cast<int>(contexts_.size());
}

// Replaces the whole set. Names and values are copied, so the caller's arrays need not outlive the
// call but must hold count entries each. A null array or a count of 0 or less leaves the set
// empty, and both vectors keep the same length.
void SimpleItf::setConstants(Constants& constants, int count, const std::string* names,
                             const double* values) {
    constants = {};
    if (count <= 0 || names == nullptr || values == nullptr) {
        return;
    }
    constants.names.assign(names, names + count);
    constants.values.assign(values, values + count);
}

// The count and the list are stored as given, without checking one against the other; makeBuffer
// settles a mismatch. A count of 0 makes parseExpr leave the list out, even when it holds names.
void SimpleItf::setVariables(Variables& variables, int count, const std::string& list) {
    variables.count = count > 0 ? count : 0;
    variables.list = list;
}

// Changing the contexts under parsed expressions would leave the value arrays laid out for
// the old ones, so the context set-up is refused after parsing like the setters.
void SimpleItf::initContexts(int count, const std::string& resultNames, bool contextFirst) {
    if (refusedAfterParse("initContexts")) {
        return;
    }
    // Clearing before the resize drops the old contexts' constants, variables and parsers instead
    // of keeping them, so setCtxConsts and setCtxVars have to come after this call.
    contexts_.clear();
    contexts_.resize(static_cast<std::size_t>(count > 0 ? count : 0));
    for (Context& context : contexts_) {
        for (auto& function : context.functions) {
            function = std::make_unique<FunctionParser>();
        }
    }
    resultNames_ = resultNames;
    contextFirst_ = contextFirst;
    activeContext_ = 0;
    contextResults_.assign(contexts_.empty() ? 0 : funcsPerContext, 0.0);
}

// An alias carries the context result that its position in the list gives, counted in groups of
// funcsPerContext, so the order of the names matters.
void SimpleItf::setCtxResultAliases(const std::string& aliasNames) {
    if (refusedAfterParse("setCtxResultAliases")) {
        return;
    }
    aliasGroups_ = aliasGroupCount;
    aliasNames_ = aliasNames;
}

// Selects rather than sets up, so it also works after the parse. A refused index leaves the
// previous context active.
void SimpleItf::setActiveCtx(int context) {
    if (contexts_.empty()) {
        say("SimpleItf::setActiveCtx: no contexts to activate.");
        return;
    }
    if (!contextInRange(context)) {
        say("SimpleItf::setActiveCtx: context index out of range.");
        return;
    }
    activeContext_ = context;
}

// The unprefixed setters, this one and setVars, serve the input scripts (Kind::Input).
void SimpleItf::setConsts(int count, const std::string* names, const double* values) {
    if (!refusedAfterParse("setConsts")) {
        setConstants(inputConstants_, count, names, values);
    }
}

void SimpleItf::setCtxConsts(int context, int count, const std::string* names,
                             const double* values) {
    if (refusedAfterParse("setCtxConsts")) {
        return;
    }
    if (!contextInRange(context)) {
        say("SimpleItf::setCtxConsts: Index out of range.");
        return;
    }
    setConstants(contexts_[static_cast<std::size_t>(context)].constants, count, names, values);
}

void SimpleItf::setFuncConsts(int count, const std::string* names, const double* values) {
    if (!refusedAfterParse("setFuncConsts")) {
        setConstants(funcConstants_, count, names, values);
    }
}

void SimpleItf::setTrigConsts(int count, const std::string* names, const double* values) {
    if (!refusedAfterParse("setTrigConsts")) {
        setConstants(triggerConstants_, count, names, values);
    }
}

void SimpleItf::setDispConsts(int count, const std::string* names, const double* values) {
    if (!refusedAfterParse("setDispConsts")) {
        setConstants(displayConstants_, count, names, values);
    }
}

void SimpleItf::setPblaConsts(const std::string* names, const double* values) {
    if (!refusedAfterParse("setPblaConsts")) {
        setConstants(parabolaConstants_, parabolaConstCount, names, values);
    }
}

void SimpleItf::setVars(int count, const std::string& list) {
    if (!refusedAfterParse("setVars")) {
        setVariables(inputVariables_, count, list);
    }
}

void SimpleItf::setCtxVars(int context, int count, const std::string& list) {
    if (refusedAfterParse("setCtxVars")) {
        return;
    }
    if (!contextInRange(context)) {
        say("SimpleItf::setCtxVars: Context index out of range.");
        return;
    }
    setVariables(contexts_[static_cast<std::size_t>(context)].variables, count, list);
}

void SimpleItf::setFuncVars(int count, const std::string& list) {
    if (!refusedAfterParse("setFuncVars")) {
        setVariables(funcVariables_, count, list);
    }
}

void SimpleItf::setTrigVars(int count, const std::string& list) {
    if (!refusedAfterParse("setTrigVars")) {
        setVariables(triggerVariables_, count, list);
    }
}

void SimpleItf::setDispVars(int count, const std::string& list) {
    if (!refusedAfterParse("setDispVars")) {
        setVariables(displayVariables_, count, list);
    }
}

void SimpleItf::setPblaVars(const std::string& list) {
    if (!refusedAfterParse("setPblaVars")) {
        setVariables(parabolaVariables_, parabolaVarCount, list);
    }
}

// Needs no parse guard, since no name list or value array is built from the folders.
void SimpleItf::setFolders(const std::string& defaultFolder, const std::string& dataFolder) {
    defaultFolder_ = defaultFolder;
    dataFolder_ = dataFolder;
}

// Both indices are checked before anything is stored, so a refused call leaves the active script
// as it was.
void SimpleItf::setScriptIdx(int input, int script) {
    if (!parsed_) {
        say("SimpleItf::setScriptIdx: Must parse first.");
        return;
    }
    if (input < 0 || input >= static_cast<int>(inputs_.size())) {
        say("SimpleItf::setScriptIdx: input index out of range: " + std::to_string(input));
        return;
    }
    Input& target = inputs_[static_cast<std::size_t>(input)];
    if (script < 0 || script >= static_cast<int>(target.scripts.size())) {
        say("SimpleItf::setScriptIdx: script index out of range: " + std::to_string(script));
        return;
    }
    target.active = script;
}

// Needs no test of parsed_: after clear the table of discrete inputs is empty, so the range check
// refuses any index.
void SimpleItf::setDiscreteInputActiveIdx(int discreteInput, int category) {
    if (discreteInput < 0 || discreteInput >= static_cast<int>(discreteInputs_.size())) {
        say("SimpleItf::setDiscreteInputActiveIdx: catInpIdx out of range");
        return;
    }
    DiscreteInput& target = discreteInputs_[static_cast<std::size_t>(discreteInput)];
    if (category < 0 || category >= static_cast<int>(target.categoryValues.size())) {
        say("SimpleItf::setDiscreteInputActiveIdx: actvIdx out of range");
        return;
    }
    target.active = category;
    // An armed trigger's action that would set this same category must stop pending. The flag
    // tells discrete inputs from inputs, which are numbered separately.
    updateTriggerArming(discreteInput, category, true);
}

void SimpleItf::expectCategoryValues(int discreteInput, std::vector<CategoryUse> uses) {
    if (refusedAfterParse("expectCategoryValues") || discreteInput < 0) {
        return;
    }
    // The table grows on demand, so a world may describe its inputs in any order. A first call for
    // input 2 makes three entries and leaves 0 and 1 empty; a second call for the same input
    // replaces its list.
    if (categoryUses_.size() <= static_cast<std::size_t>(discreteInput)) {
        categoryUses_.resize(static_cast<std::size_t>(discreteInput) + 1);
    }
    categoryUses_[static_cast<std::size_t>(discreteInput)] = std::move(uses);
}

bool SimpleItf::setDiscreteInputValue(int discreteInput, int value) {
    if (discreteInput < 0 || discreteInput >= static_cast<int>(discreteInputs_.size())) {
        say("SimpleItf::setDiscreteInputValue: catInpIdx out of range");
        return false;
    }
    const std::vector<int>& values =
        discreteInputs_[static_cast<std::size_t>(discreteInput)].categoryValues;
    const auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end()) {
        return false;
    }
    // Going through the index form also updates the armed triggers. With category values 0, 2 and
    // 5, the value 2 becomes index 1.
    setDiscreteInputActiveIdx(discreteInput, static_cast<int>(found - values.begin()));
    return true;
}

int SimpleItf::getScriptIdx(int input) const {
    if (!parsed_ || input < 0 || input >= static_cast<int>(inputs_.size())) {
        return -1;
    }
    return inputs_[static_cast<std::size_t>(input)].active;
}

// Speaks for the first input alone.
std::string SimpleItf::getScriptName() const {
    if (!parsed_ || inputs_.empty()) {
        return "";
    }
    const Input& input = inputs_.front();
    // active is checked against the names here because setScriptIdx checks it against the scripts,
    // which are a separate vector.
    if (input.active < 0 || input.active >= static_cast<int>(input.scriptNames.size())) {
        return "";
    }
    return input.scriptNames[static_cast<std::size_t>(input.active)];
}

std::string SimpleItf::getDisplayName(int display) const {
    if (display < 0 || display >= nDisplays) {
        say("SimpleItf::getDisplayName: index out of range.");
        return "";
    }
    return displayNames_[static_cast<std::size_t>(display)];
}

double SimpleItf::getDisplayVal(int display) const {
    // nDisplays and displayValues are both public and can change apart from each other, so the
    // index is held against each of them.
    if (display < 0 || display >= nDisplays || display >= static_cast<int>(displayValues.size())) {
        say("SimpleItf::getDisplayVal: index out of range.");
        return 0.0;
    }
    return displayValues[static_cast<std::size_t>(display)];
}

// The index counts within one set of four results, not across contexts: with three contexts, 4 is
// already out of range. Without contexts, every index is.
double SimpleItf::getCtxVal(int result) const {
    const int perContext = contexts_.empty() ? 0 : funcsPerContext;
    if (result < 0 || result >= perContext) {
        say("SimpleItf::getCtxVal: index out of range.");
        return 0.0;
    }
    if (result >= static_cast<int>(contextResults_.size())) {
        say("SimpleItf::getCtxVal: ctxEval is the NULL pointer.");
        return 0.0;
    }
    return contextResults_[static_cast<std::size_t>(result)];
}

void SimpleItf::getParabolaCoeffs(double coeffs[parabolaCoeffCount]) const {
    // Without a parabola the caller's array is left untouched, so the caller must not count on it
    // having been filled.
    if (!parabolaDefined_) {
        say("SimpleItf::getParabolaCoeffs: No parabola defined");
        return;
    }
    for (int k = 0; k < parabolaCoeffCount; ++k) {
        coeffs[k] = parabolaCoeffs_[static_cast<std::size_t>(k)];
    }
}

// Answers the first discrete setting. A 0 can be that setting or the answer to a refused call; the
// console line tells them apart.
int SimpleItf::getDiscreteSettings() const {
    if (!parsed_) {
        say("SimpleItf::getDiscreteSettings: Must parse first.");
        return 0;
    }
    if (nDiscSettings <= 0) {
        say("SimpleItf::getDiscreteSettings: Index out of range.");
        return 0;
    }
    return discSettings[0];
}

// Variable lists and value arrays.

const SimpleItf::Constants& SimpleItf::constantsOf(Kind kind, int index) const {
    // The index matters only for a context and is not checked here: callers test contextInRange
    // first, as parseExpr and worldNames do. The parabola leaves the switch for the final return,
    // so every path yields a reference.
    switch (kind) {
    case Kind::Context:
        return contexts_[static_cast<std::size_t>(index)].constants;
    case Kind::PilotFunction:
        return funcConstants_;
    case Kind::Input:
        return inputConstants_;
    case Kind::Trigger:
        return triggerConstants_;
    case Kind::Display:
        return displayConstants_;
    case Kind::Parabola:
        break;
    }
    return parabolaConstants_;
}

const SimpleItf::Variables& SimpleItf::variablesOf(Kind kind, int index) const {
    // Chooses as constantsOf does and leaves the check of a context's index to the caller in the
    // same way.
    switch (kind) {
    case Kind::Context:
        return contexts_[static_cast<std::size_t>(index)].variables;
    case Kind::PilotFunction:
        return funcVariables_;
    case Kind::Input:
        return inputVariables_;
    case Kind::Trigger:
        return triggerVariables_;
    case Kind::Display:
        return displayVariables_;
    case Kind::Parabola:
        break;
    }
    return parabolaVariables_;
}

// The context result names, then the alias names when aliases are set.
std::string SimpleItf::contextNameList() const {
    // makeBuffer lays out the context slots in this order, so a change to one needs the same
    // change in the other.
    std::string list = resultNames_;
    if (aliasGroups_ > 0) {
        list += "," + aliasNames_;
    }
    return list;
}

namespace {

// The names of a comma list, in order; an empty list has none.
std::vector<std::string> namesOf(const std::string& list) {
    return list.empty() ? std::vector<std::string>{} : Tarn::fieldsOf(list);
}

} // namespace

std::vector<std::string> SimpleItf::worldNames(Kind kind, int index) const {
    if (kind == Kind::Context && !contextInRange(index)) {
        return {};
    }
    const Variables& own = variablesOf(kind, index);
    // A count of 0 hides the list here just as it does in parseExpr, so the names reported are
    // those an expression can use.
    std::vector<std::string> names = own.count > 0 ? namesOf(own.list) : std::vector<std::string>{};
    const Constants& constants = constantsOf(kind, index);
    names.insert(names.end(), constants.names.begin(), constants.names.end());
    return names;
}

std::vector<std::string> SimpleItf::contextResultNames() const {
    // Result names set up without contexts are not reported, since parseExpr leaves them out as
    // well.
    return hasContexts() ? namesOf(contextNameList()) : std::vector<std::string>{};
}

int SimpleItf::parseExpr(Kind kind, FunctionParser& parser, const std::string& expression,
                         int index) {
    // A context that does not exist is answered as an error at position 0, because -1 would mean
    // success. The check also has to precede variablesOf, which indexes without one.
    if (kind == Kind::Context && !contextInRange(index)) {
        parseMessage_ = parser.ErrorMsg();
        return 0;
    }
    // The world's own names come first, closed by a comma because the stick names follow at once.
    // With a count of 0 both are left out, so the list never starts with an empty name.
    const Variables& own = variablesOf(kind, index);
    std::string list;
    if (own.count > 0) {
        list = own.list + ",";
    }
    list += stickVarNames;
    list += arrowVarNames;

    int pfCount = 0;
    bool withContexts = false;
    switch (kind) {
    case Kind::Context:
        if (!contextFirst_) {
            say("Can't handle ctx not being first right now.");
        }
        break;
    case Kind::PilotFunction:
        // A pilot function knows the context results only when contexts come first, and only the
        // pilot functions before it: index 2 sees pf1 and pf2, and index 0 sees none. So none can
        // refer to itself or to a later one.
        withContexts = hasContexts() && contextFirst_;
        pfCount = index;
        break;
    default:
        withContexts = hasContexts();
        // Counts the pilot functions present at the time of the call, so they have to be in place
        // before inputs, triggers, displays or the parabola are parsed, or their names would be
        // unknown.
        pfCount = static_cast<int>(pilotFunctions_.size());
        break;
    }
    if (withContexts) {
        list += "," + contextNameList();
    }
    for (int k = 1; k <= pfCount; ++k) {
        list += ",pf" + std::to_string(k);
    }

    // Constants have to be defined before the parse, because the parser resolves names while it
    // reads the text.
    const Constants& constants = constantsOf(kind, index);
    for (std::size_t k = 0; k < constants.names.size(); ++k) {
        parser.AddConstant(constants.names[k], constants.values[k]);
    }
    return parseWithinBounds(parser, expression, list, parseMessage_);
}

// Laid out as parseExpr builds the list, so that slot k carries the k-th name the expression
// parser knows. Names beyond what the world's count claims stay 0.
SimpleItf::Buffer SimpleItf::makeBuffer(const Variables& own, bool withContexts,
                                        int pfCount) const {
    Buffer buffer;
    // Slots follow the list, values follow the count. A count of 3 over "x,y" gives two slots and
    // copies two values; a count of 1 over "x,y,z" gives three slots and copies one, and the other
    // two stay 0.
    buffer.ownSlots = own.count > 0 ? nameCount(own.list) : 0;
    buffer.copied = std::min(own.count, buffer.ownSlots);
    buffer.pilotAt = buffer.ownSlots;
    buffer.contextAt = buffer.pilotAt + pilotVarCount;
    if (withContexts) {
        const int resultSlots = nameCount(resultNames_);
        for (int k = 0; k < resultSlots; ++k) {
            // A context has only four functions, so a fifth result name has no result and is
            // marked -1. It still takes a slot, or every later name would read its neighbour's
            // value.
            buffer.contextResult.push_back(k < funcsPerContext ? k : -1);
        }
        const int aliasSlots = aliasGroups_ > 0 ? nameCount(aliasNames_) : 0;
        for (int k = 0; k < aliasSlots; ++k) {
            // Aliases wrap around the four results: the aliases at k = 0, 4 and 8 all carry result
            // 0.
            buffer.contextResult.push_back(k % funcsPerContext);
        }
    }
    // With two own names, four result names, no aliases and two pilot functions, the own values
    // start at 0, the pilot variables at 2, the context results at 18 and the pilot results at 22,
    // which makes 24 slots.
    buffer.pfAt = buffer.contextAt + static_cast<int>(buffer.contextResult.size());
    buffer.pfCount = pfCount;
    buffer.values.assign(static_cast<std::size_t>(buffer.pfAt + pfCount), 0.0);
    return buffer;
}

// Sizes come from the pilot functions, contexts and displays present now, so this has to run once
// all of them are known and again if any of them changes.
void SimpleItf::makeBuffers() {
    const int pfCount = static_cast<int>(pilotFunctions_.size());
    contextBuffers_.clear();
    for (const Context& context : contexts_) {
        // With pilot functions first, the context's array also carries their results after the
        // sixteen pilot variables, though its expressions were parsed without their names.
        contextBuffers_.push_back(
            makeBuffer(context.variables, false, contextFirst_ ? 0 : pfCount));
    }
    // The condition on contexts must match the one parseExpr uses for pilot functions. One array
    // serves them all: an earlier function was parsed with fewer pf names, but those stand at the
    // end of the list, so the names it does know keep their slots.
    funcBuffer_ = makeBuffer(funcVariables_, hasContexts() && contextFirst_, pfCount);
    inputBuffer_ = makeBuffer(inputVariables_, hasContexts(), pfCount);
    triggerBuffer_ = makeBuffer(triggerVariables_, hasContexts(), pfCount);
    displayBuffer_ = makeBuffer(displayVariables_, hasContexts(), pfCount);
    parabolaBuffer_ = makeBuffer(parabolaVariables_, hasContexts(), pfCount);
    // Starts every result at 0, so nothing reads a value left from an earlier parse before the
    // first evaluation.
    pilotResults_.assign(static_cast<std::size_t>(pfCount), 0.0);
    displayValues.assign(static_cast<std::size_t>(nDisplays), 0.0);
}
