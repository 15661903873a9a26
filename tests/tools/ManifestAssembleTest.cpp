/*
 * Runs the built manifest_assemble program on small fragments and checks the manifest it merges or
 * its refusal. The output path comes first among the arguments and the fragments follow. The
 * merged file is read back with TinyXML, so the checks concern elements and their order, not the
 * layout of the text.
 */
#include "support/ShellRun.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

namespace {

// Returns the raw wait status, so callers may only compare it with zero.
int runAssembler(const std::string& arguments) {
    const std::string command =
        zeltest::shellWord(std::string(ZEL_BINARY_DIR) + "/tools/manifest_assemble") + " " +
        arguments + " 2>/dev/null";
    return std::system(command.c_str());
}

TEST(ManifestAssemble, MergesGroupsOfTheSameIdWithoutSharingPrefixes) {
    zeltest::TempDir dir;
    // Only this fragment's common group sets a prefix. Were it still in force for the sounds
    // merged after it, SOUND_POP would be read as IMAGE_SOUND_POP.
    const std::string images = dir.write("images.xml", R"(<ResourceManifest>
  <resources id="common">
    <SetDefaults idprefix="IMAGE_" path="res/images"/>
    <image id="EYE" path="eye"/>
  </resources>
  <resources id="freeFall"><image id="IMAGE_SKY" path="res/sky"/></resources>
</ResourceManifest>)");
    const std::string sounds = dir.write("sounds.xml", R"(<ResourceManifest>
  <resources id="common"><sound id="SOUND_POP" path="res/sounds/pop"/></resources>
</ResourceManifest>)");
    const std::string output = dir.file("resources.xml");
    ASSERT_EQ(runAssembler(output + " " + images + " " + sounds), 0);

    TiXmlDocument manifest;
    ASSERT_TRUE(manifest.LoadFile(output.c_str()));
    const TiXmlElement* common = manifest.RootElement()->FirstChildElement("resources");
    ASSERT_NE(common, nullptr);
    EXPECT_STREQ(common->Attribute("id"), "common");
    EXPECT_STREQ(common->NextSiblingElement("resources")->Attribute("id"), "freeFall");
    EXPECT_EQ(common->NextSiblingElement("resources")->NextSiblingElement("resources"), nullptr);

    // The sound fragment had no defaults of its own: an empty one is put before its entries.
    std::string children;
    for (const TiXmlElement* e = common->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // An empty idprefix is still a non-null attribute, so the inserted defaults show up as
        // "SetDefaults:" with nothing after the colon.
        const char* label =
            e->Attribute("idprefix") ? e->Attribute("idprefix") : e->Attribute("id");
        children += e->ValueStr() + ":" + label + " ";
    }
    EXPECT_EQ(children, "SetDefaults:IMAGE_ image:EYE SetDefaults: sound:SOUND_POP ");
}

TEST(ManifestAssemble, RefusesABrokenFragment) {
    zeltest::TempDir dir;
    const std::string broken = dir.write("broken.xml", "<ResourceManifest><resources id=");
    EXPECT_NE(runAssembler(dir.file("out.xml") + " " + broken), 0);
    // Well-formed XML this time, but its group has no id to merge by.
    const std::string nameless =
        dir.write("nameless.xml", "<ResourceManifest><resources/></ResourceManifest>");
    EXPECT_NE(runAssembler(dir.file("out.xml") + " " + nameless), 0);
}

} // namespace
