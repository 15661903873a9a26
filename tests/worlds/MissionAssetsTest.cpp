// The assets of the mission worlds: one row per world with its resource group, every image id it
// sets in a slot or looks up by id, and its boundary and craft files. Each id must be found once
// "common" and the world's group are loaded (an id any other world uses belongs in "common", one
// only this world uses in its group), and each file must load. A new mission world adds its row.
#include "framework/Environment.h"
#include "framework/ResourceManager.h"
#include "physics/BoundaryDef.h"
#include "physics/CraftFixture.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/Fixtures.h"
#include "support/HeadlessTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The rows of missionWorlds() fill this aggregate by position, so the field order here is the
// order of the braces there. The last three fields have the same type, so a boundary file written
// in the craft list would still compile; assetsPresent() would then hand it to the craft reader.
// An empty list is valid and simply gives that check nothing to do, as the Sherwood row does with
// both file lists.
struct WorldAssets {
    // Serves only as the label at the front of the failure message; no lookup or path is built
    // from it, so it may differ from the group's name.
    std::string world;
    // The resource group loaded after "common" and unloaded before it. Worlds may share one, as
    // Pump and Pump2 do, and it need not match the world's name: HBird uses "HumBird". A world
    // without a group of its own gives "common" here, and that group is then loaded twice, so the
    // second load has to report success too.
    std::string group;
    // Ids are passed to getImage() exactly as written here. Their order has no meaning, and an id
    // may appear in several rows, because each row is checked with its own groups loaded.
    std::vector<std::string> images;
    // Paths below the program folder; "res/fixtures/" is the tests' fixture folder.
    std::vector<std::string> boundaries;
    // Read into an empty craft by assetsPresent(). Rows with an empty list here, such as Carts or
    // Lift, get no craft check at all, so a craft file added to such a world is covered only once
    // its path is entered.
    std::vector<std::string> crafts;
};

// Hands out a reference to the one shared table, so a test that wants a changed row has to copy it
// first. The order of rows matters in one place: AnIdTheManifestLacksFailsWithItsName takes the
// first row and expects it to be frameTest, so new worlds go after it.
const std::vector<WorldAssets>& missionWorlds() {
    // A function-local static is built on the first call and lives until the program ends, which
    // keeps the returned reference valid and avoids building the strings again for the second
    // test.
    static const std::vector<WorldAssets> rows = {
        {"frameTest",
         "frameTest",
         {"IMAGE_FRAMETEST_FLAG"},
         {"res/fixtures/arena.bnd"},
         {"res/fixtures/lander.ttm"}},
        {"brachiate",
         "Brachiate",
         {"IMAGE_YDASH", "IMAGE_BG_BRACH", "IMAGE_POKEY", "IMAGE_WRB", "IMAGE_RODB"},
         {"res/brachiate/boundaryBrach.bnd"},
         {"res/brachiate/craftBrach.ttm"}},
        {"freeFall",
         "common",
         {"IMAGE_BG_FFTOP",
          "IMAGE_BG_FFUL",
          "IMAGE_BG_FFLL",
          "IMAGE_BG_FFUR",
          "IMAGE_BG_FFLR",
          "IMAGE_BG_FFGRAY",
          "IMAGE_BG_FF_LPAD",
          "IMAGE_BG_FF_LLAMP",
          "IMAGE_BG_FF_REDLIGHT",
          "IMAGE_BG_FF_SHELF",
          "IMAGE_BG_FF_REGALO",
          "IMAGE_BG_FF_HUMP",
          "IMAGE_BG_FF_NUB",
          "IMAGE_BG_FF_PIPE",
          "IMAGE_BG_FF_HILAMP",
          "IMAGE_BG_FF_HILAMPGLOW",
          "IMAGE_BG_FF_SIGN",
          "IMAGE_PROP",
          "IMAGE_WHEEL2BLACK",
          "IMAGE_GEAR1BLACK",
          "IMAGE_WHEEL1BLACK",
          "IMAGE_SPARK8YW",
          "IMAGE_POKEY",
          "IMAGE_WRB",
          "IMAGE_WGB",
          "IMAGE_NOZZLE",
          "IMAGE_FLAMEG",
          "IMAGE_RODB"},
         {"res/freeFall/boundaryFF.bnd"},
         {"res/freeFall/craftFF.ttm"}},
        {"Skeet",
         "Skeet",
         {"IMAGE_DOTY", "IMAGE_GRPIPE2", "IMAGE_BGSKEET", "IMAGE_BGSKEETL", "IMAGE_BGSKEETR",
          "IMAGE_BG_FF_REDLIGHT", "IMAGE_BG_FF_GREENLIGHT", "IMAGE_HGEAR_ORANGE", "IMAGE_FLOR1",
          "IMAGE_FLOR2", "IMAGE_FLOR3", "IMAGE_FLOR4", "IMAGE_FLOR5", "IMAGE_FLOR6", "IMAGE_DOTC",
          "IMAGE_POKEY"},
         {"res/skeet/boundarySkeet.bnd"},
         {"res/skeet/craftSkeet.ttm"}},
        {"freeFallS11",
         "FreeFall",
         {"IMAGE_BG_FF_BASE_TOPP", "IMAGE_BG_FF_BASE_BOTP", "IMAGE_BG_FFGRAY2", "IMAGE_WRB",
          "IMAGE_WGB", "IMAGE_RODB", "IMAGE_CG_SYMBOLGW", "IMAGE_PROP"},
         {"res/freeFall/boundaryFFs11.bnd"},
         {}},
        {"prCircle",
         "common",
         {"IMAGE_STICKARROW_NONE", "IMAGE_STICKARROW_HORIZ", "IMAGE_STICKARROW_VERT",
          "IMAGE_STICKARROW_BOTH", "IMAGE_BG_SPIDERWEB", "IMAGE_AXESRED", "IMAGE_EHATR",
          "IMAGE_EHATTHETA", "IMAGE_BG_BSQUARE", "IMAGE_POKEY", "IMAGE_NOZZLE", "IMAGE_FLAMEG"},
         {"res/practSquare/boundaryPSquare.bnd"},
         {"res/menu/craftAcc.ttm", "res/menu/craft.ttm", "res/practSquare/craftHvy.ttm"}},
        {"Carts",
         "Carts",
         {"IMAGE_BG_ZIPLINE",
          "IMAGE_WRB",
          "IMAGE_CART1TRUSS",
          "IMAGE_CART1GROUND",
          "IMAGE_CART1BILLBOARD",
          "IMAGE_CART1WALLLEFT",
          "IMAGE_CART1WALLRIGHT",
          "IMAGE_WHEEL2_GB",
          "IMAGE_BG_FF_REDLIGHT",
          "IMAGE_CART1RIGHTLIGHT",
          "IMAGE_BG_ROPR_GRAY",
          "IMAGE_BLADE",
          "IMAGE_FLOR1",
          "IMAGE_FLOR2",
          "IMAGE_FLOR3",
          "IMAGE_FLOR4",
          "IMAGE_FLOR5",
          "IMAGE_FLOR6",
          "IMAGE_DOTR",
          "IMAGE_DOTY",
          "IMAGE_DOTO",
          "IMAGE_DOTG",
          "IMAGE_DOTP",
          "IMAGE_DOTB",
          "IMAGE_SPRINGLO",
          "IMAGE_POKEY",
          "IMAGE_RODB"},
         {"res/carts/boundaryCarts.bnd"},
         {}},
        {"Drop",
         "Drop",
         {"IMAGE_BG_DROP_TOP",
          "IMAGE_BG_FFGRAY2",
          "IMAGE_BG_FF_SPARKARMP",
          "IMAGE_PROP",
          "IMAGE_HGEAR_RED",
          "IMAGE_SPARKBOLT",
          "IMAGE_BG_FF_BRIDGELP",
          "IMAGE_BG_FF_BRIDGERP",
          "IMAGE_BG_FF_BOMB",
          "IMAGE_WHEEL1_GP",
          "IMAGE_WHEEL2_GP",
          "IMAGE_HGEAR_ORANGE",
          "IMAGE_HGEAR_YELLOW",
          "IMAGE_BG_DROP_2",
          "IMAGE_BG_DROP_3",
          "IMAGE_BG_DROP_4",
          "IMAGE_BG_FF_REDLIGHT",
          "IMAGE_BG_FF_GREENLIGHT",
          "IMAGE_BG_ZIPBELTNUB",
          "IMAGE_BG_ZIPBEAM",
          "IMAGE_REDBALL",
          "IMAGE_HALOSENSORA",
          "IMAGE_HALOSENSORB",
          "IMAGE_HALOB",
          "IMAGE_STARW",
          "IMAGE_SPORE_RBOW",
          "IMAGE_FLOR1",
          "IMAGE_FLOR2",
          "IMAGE_FLOR3",
          "IMAGE_FLOR4",
          "IMAGE_FLOR5",
          "IMAGE_FLOR6",
          "IMAGE_POWDERPIPE",
          "IMAGE_POWDERPIPEFLIP",
          "IMAGE_DROPPIERS",
          "IMAGE_BLADER",
          "IMAGE_BEAMO",
          "IMAGE_BEAMODOT",
          "IMAGE_LASERZAPPER",
          "IMAGE_DROPLASERTRUSS",
          "IMAGE_REDLASER",
          "IMAGE_CLOCKFACEWB",
          "IMAGE_ZIGNEEDLE",
          "IMAGE_GREENDISK",
          "IMAGE_PNADA",
          "IMAGE_PCIRCLE",
          "IMAGE_PSQUARE",
          "IMAGE_PSTAR",
          "IMAGE_MARKER_O",
          "IMAGE_PCHECK2",
          "IMAGE_SPRINGLO",
          "IMAGE_DOTR",
          "IMAGE_DOTY",
          "IMAGE_DOTO",
          "IMAGE_DOTG",
          "IMAGE_DOTB",
          "IMAGE_DOTP",
          "IMAGE_DOTGRAY16",
          "IMAGE_SPARK8YW",
          "IMAGE_SPARK8PP",
          "IMAGE_CG_SYMBOLGW",
          "IMAGE_POKEY",
          "IMAGE_WRB",
          "IMAGE_WGB",
          "IMAGE_NOZZLE",
          "IMAGE_FLAMEG",
          "IMAGE_RODB"},
         {"res/freeFall/boundaryDrop.bnd"},
         {}},
        {"Lift",
         "Lift",
         {"IMAGE_BASICGRID",
          "IMAGE_LINKRINGOGT",
          "IMAGE_LINKRINGZ",
          "IMAGE_CROSSHAIRSR",
          "IMAGE_BG_LIFTCENTERREF",
          "IMAGE_LIFT_CANOPYSTOPL",
          "IMAGE_LIFT_CANOPYSTOPR",
          "IMAGE_BG_LIFTA",
          "IMAGE_BG_LIFTB",
          "IMAGE_METERBOARD1",
          "IMAGE_METERBOARD2",
          "IMAGE_LIFTTRUSSA",
          "IMAGE_LIFTCANOPYPIERL",
          "IMAGE_LIFTCANOPYPIERR",
          "IMAGE_LIFTTRAY",
          "IMAGE_WHEEL2_GP",
          "IMAGE_LIFTTRACK10",
          "IMAGE_LIFTTRACK3",
          "IMAGE_LIFTTRACKTURN",
          "IMAGE_WHEEL1_GP",
          "IMAGE_SQUAREG8",
          "IMAGE_SQUAREB8",
          "IMAGE_SQUARER8",
          "IMAGE_DOTR",
          "IMAGE_LIFTBBOARD1",
          "IMAGE_BEAMO",
          "IMAGE_BEAMODOT",
          "IMAGE_SQUAREG_GR16",
          "IMAGE_LIFTTRAYFLIP",
          "IMAGE_BG_LIFTC",
          "IMAGE_BG_LIFTD",
          "IMAGE_BG_LIFTE",
          "IMAGE_METERBOARD1FLIP",
          "IMAGE_METERBOARD2FLIP",
          "IMAGE_BG_LIFTF",
          "IMAGE_LASERZAPPER",
          "IMAGE_LIFTLASERTRUSS",
          "IMAGE_REDLASER",
          "IMAGE_BG_GRAY_8BY8",
          "IMAGE_LIFTTRACKJOIN",
          "IMAGE_LIFTTRACKPBRACK",
          "IMAGE_GREENDISK",
          "IMAGE_PNADA",
          "IMAGE_PCIRCLE",
          "IMAGE_PSQUARE",
          "IMAGE_PSTAR",
          "IMAGE_MARKER_O",
          "IMAGE_PCHECK2",
          "IMAGE_POKEY",
          "IMAGE_WGB",
          "IMAGE_WCW",
          "IMAGE_WPR",
          "IMAGE_WRB",
          "IMAGE_RODB",
          "IMAGE_RODR",
          "IMAGE_BUBBLE1",
          "IMAGE_HSPRINGY",
          "IMAGE_DOTO"},
         {"res/freeFall/boundaryLift.bnd"},
         {}},
        {"Zig",
         "Zig",
         {"IMAGE_BG_ZIPLINE",   "IMAGE_HGEAR_ORANGE",  "IMAGE_ZIGBILLBOARD",
          "IMAGE_TRI_O",        "IMAGE_CART1WALLLEFT", "IMAGE_CART1WALLRIGHT",
          "IMAGE_ZIGTRUSS",     "IMAGE_ZIGTRUSSFLIP",  "IMAGE_ZIGLIGHT",
          "IMAGE_ZIGLIGHTFLIP", "IMAGE_ZIGLIGHTRED",   "IMAGE_ZIGLIGHTREDFLIP",
          "IMAGE_ZIGLIGHTTOP",  "IMAGE_BG_ROPR_GRAY",  "IMAGE_BG_FF_REDLIGHT",
          "IMAGE_ZIGNEEDLE",    "IMAGE_FLOR1",         "IMAGE_FLOR2",
          "IMAGE_FLOR3",        "IMAGE_FLOR4",         "IMAGE_FLOR5",
          "IMAGE_FLOR6",        "IMAGE_BLADE",         "IMAGE_DOTR",
          "IMAGE_DOTY",         "IMAGE_DOTO",          "IMAGE_DOTG",
          "IMAGE_DOTP",         "IMAGE_DOTB",          "IMAGE_POKEY",
          "IMAGE_WRB",          "IMAGE_RODB",          "IMAGE_NOZZLE",
          "IMAGE_FLAMEG"},
         {"res/zig/boundaryZig.bnd"},
         {"res/zig/craftZig.ttm"}},
        {"HBird",
         "HumBird",
         {"IMAGE_BG_ZIPLINE",
          "IMAGE_WRB",
          "IMAGE_CART1TRUSS",
          "IMAGE_CART1BILLBOARDFLIP",
          "IMAGE_CART1BILLBOARD",
          "IMAGE_CART1WALLLEFT",
          "IMAGE_CART1WALLRIGHT",
          "IMAGE_WHEEL2_GB",
          "IMAGE_BG_FF_REDLIGHT",
          "IMAGE_CART1RIGHTLIGHT",
          "IMAGE_BG_ROPR_GRAY",
          "IMAGE_BG_FF_LPAD",
          "IMAGE_BLADE",
          "IMAGE_FLOR1",
          "IMAGE_FLOR2",
          "IMAGE_FLOR3",
          "IMAGE_FLOR4",
          "IMAGE_FLOR5",
          "IMAGE_FLOR6",
          "IMAGE_DOTR",
          "IMAGE_DOTY",
          "IMAGE_DOTO",
          "IMAGE_DOTG",
          "IMAGE_DOTP",
          "IMAGE_DOTB",
          "IMAGE_POKEY",
          "IMAGE_NOZZLE",
          "IMAGE_FLAMEG",
          "IMAGE_WGB",
          "IMAGE_RODB",
          "IMAGE_RODO",
          "IMAGE_WCW"},
         {"res/carts/boundaryHBird.bnd"},
         {}},
        {"Pump",
         "Pump",
         {"IMAGE_PUMPBOB", "IMAGE_POKEY", "IMAGE_WRB", "IMAGE_WGB", "IMAGE_RODB"},
         {"res/pump/boundaryPump.bnd"},
         {"res/pump/craftPumpA.ttm"}},
        {"Sherwood",
         "Sherwood",
         {"IMAGE_MARKER_O", "IMAGE_PCHECK2", "IMAGE_MOUSE_FINPUT1", "IMAGE_MOUSE_FINPUT2",
          "IMAGE_SPEEDO", "IMAGE_SPEEDO_POSNEG", "IMAGE_SPEEDO_NEEDLE", "IMAGE_DOTO", "IMAGE_POKEY",
          "IMAGE_BUBBLE1", "IMAGE_WRB", "IMAGE_NOZZLE", "IMAGE_FLAMEG", "IMAGE_RODB",
          "IMAGE_SPRINGLO"},
         {},
         {}},
        {"scratch",
         "Scratch",
         {"IMAGE_WOR",          "IMAGE_WRB",          "IMAGE_WBR",          "IMAGE_WGR",
          "IMAGE_WPR",          "IMAGE_BUBBLE1",      "IMAGE_RODR",         "IMAGE_RODB",
          "IMAGE_RODG",         "IMAGE_RODO",         "IMAGE_RODP",         "IMAGE_SPRINGC",
          "IMAGE_SPRINGW",      "IMAGE_FLAMEG",       "IMAGE_FLAMEW",       "IMAGE_NOZZLE",
          "IMAGE_SCRATCHTEX0",  "IMAGE_SCRATCHTEX1",  "IMAGE_SCRATCHTEX2",  "IMAGE_SCRATCHTEX3",
          "IMAGE_SCRATCHTEX4",  "IMAGE_SCRATCHTEX5",  "IMAGE_SCRATCHTEX6",  "IMAGE_SCRATCHTEX7",
          "IMAGE_SCRATCHTEX8",  "IMAGE_SCRATCHTEX9",  "IMAGE_SCRATCHTEX10", "IMAGE_SCRATCHTEX11",
          "IMAGE_SCRATCHTEX12", "IMAGE_SCRATCHTEX13", "IMAGE_SCRATCHTEX14", "IMAGE_SCRATCHTEX15",
          "IMAGE_SCRATCHTEX16", "IMAGE_SCRATCHTEX17", "IMAGE_SCRATCHTEX18", "IMAGE_SCRATCHTEX19",
          "IMAGE_SCRATCHTEX20"},
         {"res/scratch/boundaryScratch.bnd"},
         {}},
        {"Pump2",
         "Pump",
         {"IMAGE_POKEY", "IMAGE_WRB", "IMAGE_RODB"},
         {"res/pump/boundaryPump.bnd"},
         {}},
        {"rollo",
         "Rollo",
         {"IMAGE_BG_ROLLOSKEL",   "IMAGE_BG_ROLLOA",     "IMAGE_BG_ROLLOB",
          "IMAGE_BG_ROLLOC",      "IMAGE_BG_ROLLOD",     "IMAGE_BG_ROLLOE",
          "IMAGE_ORBMAGENTAR",    "IMAGE_BG_GRAY_12BY8", "IMAGE_BG_FF_BBLPAD",
          "IMAGE_BUNGEESMM",      "IMAGE_HELIXTUBEGP",   "IMAGE_SPRINGC",
          "IMAGE_HSPRINGY",       "IMAGE_PCIRCLE",       "IMAGE_ROLLO_BALLOON",
          "IMAGE_MARKER_O",       "IMAGE_PCHECK2",       "IMAGE_BG_FF_LPAD",
          "IMAGE_BG_FF_REDLIGHT", "IMAGE_CG_SYMBOLGW",   "IMAGE_BG_FF_ROOFP",
          "IMAGE_WHEEL1_GB",      "IMAGE_ORBCYAN",       "IMAGE_RAILY",
          "IMAGE_EXITSIGN",       "IMAGE_POKEY",         "IMAGE_WRB",
          "IMAGE_RODB",           "IMAGE_NOZZLE",        "IMAGE_FLAMEG"},
         {"res/roll/boundaryRollo.bnd"},
         {"res/roll/craftRolloWSled.ttm"}},
        {"RotaTool",
         "RotaTool",
         {"IMAGE_WEBCOORDSB", "IMAGE_BG_GRAY_8BY8", "IMAGE_ROTARING", "IMAGE_WRO",
          "IMAGE_WHEEL1_GB", "IMAGE_WPO", "IMAGE_HGEAR_ORANGE", "IMAGE_AXESRED", "IMAGE_EHATR",
          "IMAGE_EHATTHETA", "IMAGE_POKEY"},
         {"res/spiro/boundaryRotaTool.bnd"},
         {}},
        {"spiro",
         "Spiro",
         {"IMAGE_WEBSQUARE",
          "IMAGE_SPIROBG",
          "IMAGE_BG_FF_REDLIGHT",
          "IMAGE_SPIROWHEEL",
          "IMAGE_SPIROBRIDGE",
          "IMAGE_SPIROILS",
          "IMAGE_SPIROILSNEEDLEH",
          "IMAGE_SPIROILSNEEDLEV",
          "IMAGE_WHEEL2_GB",
          "IMAGE_BG_GRAY_8BY8",
          "IMAGE_SPIROGATEC",
          "IMAGE_SPIROGATEM",
          "IMAGE_ORBCYAN",
          "IMAGE_ORBMAGENTA",
          "IMAGE_AXESRED",
          "IMAGE_EHATR",
          "IMAGE_EHATTHETA",
          "IMAGE_SPIROTHRUSTSENSOR",
          "IMAGE_HGEAR_ORANGE",
          "IMAGE_SPIROTHRUSTSENSORR",
          "IMAGE_RAILY",
          "IMAGE_EXITSIGN",
          "IMAGE_DOTC",
          "IMAGE_DOTM",
          "IMAGE_POKEY",
          "IMAGE_WRB",
          "IMAGE_WPG",
          "IMAGE_NOZZLE",
          "IMAGE_FLAMEG",
          "IMAGE_BUBBLE1",
          "IMAGE_RODB",
          "IMAGE_RODO"},
         {"res/spiro/boundarySpiro.bnd"},
         {}},
        {"Gymnast",
         "Gymnast",
         {"IMAGE_MARKER_O", "IMAGE_POKEY", "IMAGE_WGB", "IMAGE_WRB", "IMAGE_WPB", "IMAGE_NOZZLE",
          "IMAGE_FLAMEG", "IMAGE_RODB", "IMAGE_PORTAPADA"},
         {"res/gymnast/boundaryGymnast.bnd", "res/gymnast/boundaryGymnastLvl1.bnd"},
         {}},
        {"Tarzan",
         "Tarzan",
         {"IMAGE_MARKER_O",
          "IMAGE_PCHECK2",
          "IMAGE_FLAKE1O",
          "IMAGE_FLAKE1R",
          "IMAGE_FLAKE1G",
          "IMAGE_FLAKE1B",
          "IMAGE_FLAKE2O",
          "IMAGE_FLAKE2R",
          "IMAGE_FLAKE2G",
          "IMAGE_FLAKE2B",
          "IMAGE_LINKRINGIG",
          "IMAGE_CROSSHAIRSR",
          "IMAGE_DOTR",
          "IMAGE_DOTY",
          "IMAGE_DOTO",
          "IMAGE_DOTG",
          "IMAGE_DOTP",
          "IMAGE_DOTB",
          "IMAGE_BG_TARZAN_L1",
          "IMAGE_BG_GRAY_8BY8",
          "IMAGE_BG_TARZAN_L2",
          "IMAGE_BG_TARZAN_L3",
          "IMAGE_BG_TARZAN_L4a",
          "IMAGE_BG_TARZAN_L4b",
          "IMAGE_BG_TARZAN_L4c",
          "IMAGE_BG_TARZAN_L4d",
          "IMAGE_LASERZAPPER",
          "IMAGE_REDLASER",
          "IMAGE_BAR_O",
          "IMAGE_BAR_R",
          "IMAGE_BAR_G",
          "IMAGE_MARKER_R",
          "IMAGE_BG_TARZAN_L5a",
          "IMAGE_BG_TARZAN_L5b",
          "IMAGE_BG_TARZAN_L5c",
          "IMAGE_BG_TARZAN_L5d",
          "IMAGE_BG_TARZAN_L5e",
          "IMAGE_BG_TARZAN_L5f",
          "IMAGE_BG_TARZAN_L5g",
          "IMAGE_BG_TARZAN_L5h",
          "IMAGE_BG_TARZAN_L6",
          "IMAGE_BEAMO",
          "IMAGE_BEAMODOT",
          "IMAGE_STARW",
          "IMAGE_ENCODERG",
          "IMAGE_ENCODERSTATOROFFR",
          "IMAGE_ENCODERSTATORONR",
          "IMAGE_BG_TARZAN_L8",
          "IMAGE_BUBBLE1",
          "IMAGE_BG_ZIPLINE_SHORT",
          "IMAGE_BG_TARZAN_L10a",
          "IMAGE_BG_TARZAN_L10b",
          "IMAGE_BG_TARZAN_L10c",
          "IMAGE_POKEY",
          "IMAGE_WRB",
          "IMAGE_WBR",
          "IMAGE_SPRINGC",
          "IMAGE_SPRINGR",
          "IMAGE_RODB"},
         {"res/tarzan/boundaryTarzan.bnd", "res/tarzan/boundaryTarzanL1.bnd",
          "res/tarzan/boundaryTarzanL2a.bnd", "res/tarzan/boundaryTarzanL3a.bnd",
          "res/tarzan/boundaryTarzanL4.bnd", "res/tarzan/boundaryTarzanL5.bnd",
          "res/tarzan/boundaryTarzanL6.bnd", "res/tarzan/boundaryTarzanL8.bnd",
          "res/tarzan/boundaryTarzanL10.bnd"},
         {}},
    };
    return rows;
}

// Turns a path from the table into one that can be opened. For "res/fixtures/arena.bnd" the 13
// characters of the prefix are cut and zeltest::fixture() gets "arena.bnd";
// "res/zig/boundaryZig.bnd" lacks the prefix and is put below ZEL_PROGRAM_DIR with a slash
// between.
std::string pathOf(const std::string& programPath) {
    const std::string fixtures = "res/fixtures/";
    // Searching backwards from position 0 can match only at position 0, so this is a test for
    // "starts with". A path that has the prefix further in is treated as an ordinary program path.
    if (programPath.rfind(fixtures, 0) == 0) {
        return zeltest::fixture(programPath.substr(fixtures.size()));
    }
    return std::string(ZEL_PROGRAM_DIR) + "/" + programPath;
}

// Looks for the exact words "not found", in this case and anywhere in the captured output. The
// check depends on the wording the loaders print: if their message changes, this function has to
// change with it, or a missing image that shows only as a printed warning would go unnoticed.
bool warnsOfMissingImage(const std::string& printed) {
    return printed.find("not found") != std::string::npos;
}

// Loads the row's groups and checks every id and file; the failure names what is wrong.
testing::AssertionResult assetsPresent(const WorldAssets& row) {
    // The manager belongs to the environment that the MissionAssets constructor starts, so this
    // function can run only inside that fixture, and only after the manifest has been read.
    Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
    // Collects one entry per fault instead of returning at the first, so a single run lists
    // everything missing from a row. Each entry starts with a space and ends with a semicolon, and
    // an empty string at the end means that the row passed.
    std::string wrong;
    {
        // The enclosing braces end this capture before the lookups begin, so what the group
        // loading prints is kept apart from the output that is searched for warnings later.
        zeltest::StdoutCapture quiet;
        // "common" is loaded first, and if that fails the row's own group is not tried. The
        // function still goes on after a failure, so the ids and files that could not be found for
        // that reason are listed as well.
        if (!resources.loadResourceGroup("common") || !resources.loadResourceGroup(row.group)) {
            wrong += " group " + row.group + " does not load;";
        }
    }
    for (const std::string& id : row.images) {
        // A new capture for each id ties the printed text to that id alone; one capture around the
        // whole loop would make every id after the first warning look missing.
        zeltest::StdoutCapture printed;
        const bool found = resources.getImage(id) != nullptr;
        // Either sign is enough to fail the id: a null pointer, or a printed warning even though a
        // pointer came back. The lookup has to come first, since the text is only complete after
        // it.
        if (!found || warnsOfMissingImage(printed.text())) {
            wrong += " image " + id + " not found;";
        }
    }
    for (const std::string& path : row.boundaries) {
        zeltest::StdoutCapture printed;
        // A new object for each file, so that nothing read from one boundary can carry over to the
        // next. Tarzan alone lists several boundary files.
        BoundaryDef boundary;
        // The operands run from left to right, so init() has finished printing before its output
        // is searched. This happens while the row's groups are still loaded, because a boundary
        // that loads but warns of a missing image counts as a failure too.
        if (!boundary.init(pathOf(path)) || warnsOfMissingImage(printed.text())) {
            wrong += " boundary " + path + " does not load: " + printed.text() + ";";
        }
    }
    for (const std::string& path : row.crafts) {
        zeltest::StdoutCapture printed;
        // Declared before the craft it makes, so the craft is destroyed first at the end of each
        // pass. Both are new for every file, and no masses or settings stay behind from the craft
        // read before.
        zeltest::CraftWorld w;
        std::unique_ptr<TinkerToy> craft = w.emptyCraft(-9.8);
        craft->quitPrompt = false;
        // As with boundaries, the read must succeed and also print no warning. The message joins
        // craft->modelFailure with the captured text, because a craft that was read but failed on
        // a warning has its reason in the printed output.
        if (!craft->readModelFile(pathOf(path), 0.0, 0.0, 0.0) ||
            warnsOfMissingImage(printed.text())) {
            wrong += " craft " + path + " does not load: " + craft->modelFailure + " " +
                     printed.text() + ";";
        }
    }
    {
        // Runs after failures as well, since nothing above returns early, and leaves no group
        // behind for the next row. IMAGE_BG_ZIPLINE is used by Carts, Zig and HBird: if it were
        // moved into the Carts group and that group stayed loaded, the other two rows could pass
        // although neither world would find the image on its own.
        zeltest::StdoutCapture quiet;
        resources.unloadResourceGroup(row.group);
        resources.unloadResourceGroup("common");
    }
    if (!wrong.empty()) {
        // The entries follow the world's name directly, which gives for example "frameTest: image
        // IMAGE_FRAMETEST_NOWHERE not found;".
        return testing::AssertionFailure() << row.world << ":" << wrong;
    }
    return testing::AssertionSuccess();
}

// GoogleTest builds a new fixture object for each TEST_F, so every test here starts its own
// environment and reads the manifest again; no loaded group or changed state passes from one test
// to the other.
class MissionAssets : public zeltest::HeadlessTest {
protected:
    MissionAssets() {
        // Has to come before the first use of Tarn::env(), as the next line takes the resource
        // manager from the environment started here.
        startEnvironment(968, 726, "caption");
        Tarn::ResourceManager& resources = *Tarn::env().getResourceManager();
        const std::string program = std::string(ZEL_PROGRAM_DIR) + "/";
        // Silences the manifest reading up to the end of the constructor. It is a local object, so
        // it is gone by the time a test body runs and assetsPresent() opens captures of its own.
        zeltest::StdoutCapture quiet;
        // The fixture groups are added only if the manifest was parsed, and the flag is true only
        // if both steps worked. The result is stored because GoogleTest's ASSERT macros cannot be
        // used in a constructor; each test asserts the flag instead.
        manifestRead =
            resources.parseResourceFile(program + "res/resources.xml", program, nullptr) &&
            zeltest::addFixtureGroups(resources);
    }
    bool manifestRead = false;
};

TEST_F(MissionAssets, EveryWorldFindsItsImagesBoundariesAndCrafts) {
    // Stops here if the manifest could not be read; otherwise every row would report all its
    // images as missing and hide the one real cause.
    ASSERT_TRUE(manifestRead);
    for (const WorldAssets& row : missionWorlds()) {
        // EXPECT rather than ASSERT, so a failing world does not keep the rows after it from being
        // checked. Passing the AssertionResult itself makes GoogleTest print the collected list of
        // faults.
        EXPECT_TRUE(assetsPresent(row));
    }
}

// Guards the checker itself: if assetsPresent() accepted everything, the test above would pass
// whatever the table held. Here one unknown id is added to a good row, and the result must fail,
// name that id and leave the good one out.
TEST_F(MissionAssets, AnIdTheManifestLacksFailsWithItsName) {
    ASSERT_TRUE(manifestRead);
    // A copy, since the table is shared and const. The first row is frameTest, whose only image is
    // IMAGE_FRAMETEST_FLAG; the last check below relies on that.
    WorldAssets row = missionWorlds().front();
    row.images.push_back("IMAGE_FRAMETEST_NOWHERE");
    // Kept in a variable because both the verdict and the message are examined, and a second call
    // would load and unload the groups again.
    const testing::AssertionResult result = assetsPresent(row);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("IMAGE_FRAMETEST_NOWHERE"), std::string::npos)
        << result.message();
    // The id that does exist must not be blamed. This says something only while the flag is among
    // the copied row's images: with another world in front, the flag would never be looked up and
    // the check would hold for no reason.
    EXPECT_EQ(std::string(result.message()).find("IMAGE_FRAMETEST_FLAG"), std::string::npos)
        << result.message();
}

} // namespace
