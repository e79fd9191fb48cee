// Every image the game's data can ask for is in the content folder, and the placeholder art
// tells its values apart. The paths come from where the game makes them: the parameters' values
// in the sheet and the scenario rows, the eye and mouth shapes of the heroine's companions, the
// picture paths of the catalogue tables and the calendar's pages.
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/CatalogueItem.h"
#include "characters/HeroineStage.h"
#include "characters/OtomeSimpleCharacter.h"
#include "game/ScreenTemplates.h"
#include "story/Scenario.h"

namespace characters_test {
namespace {

// Each integer parameter's values: its default and every number a scenario row assigns to it.
std::map<std::string, std::set<int>> ValuesInTheContent(story::AdvEngineComponent& scenario) {
  std::map<std::string, std::set<int>> values;
  story::Scenario rows;
  // Only files directly in the folder are read, not those in subfolders. The iterator gives them
  // in no fixed order, which is harmless because the values end up in sorted sets.
  for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(SN_DEFAULT_CONTENT) / "scenario"))
    if (file.path().extension() == ".tsv") rows.LoadFile(file.path());
  // Accepts a plain name or a table field with a numeric key, set to a whole number and nothing
  // more. "AnswerTbl[3].Answer = 2" adds 2 under "AnswerTbl[3].Answer"; a right side such as
  // "HairColor + 1" does not match and adds nothing.
  const std::regex assignment(R"(^\s*([A-Za-z_]\w*(?:\[\d+\]\.\w+)?)\s*=\s*(-?\d+)\s*$)");
  for (const story::ScenarioRow& row : rows.Rows()) {
    std::smatch m;
    const std::string arg = row.ReadString("Arg1");
    // The match results point into arg, so the string must be a named variable that outlives them.
    if (row.CommandName() == "Param" && std::regex_match(arg, m, assignment)) values[m[1]].insert(std::stoi(m[2]));
  }
  // Adds the value held in the store, which no scenario row has changed yet. Looking the key up
  // also creates its entry, so values.at() below finds each listed key even if no row assigns it.
  auto withDefault = [&](const std::string& key) -> const std::set<int>& {
    if (auto v = scenario.Params().TryGet(key); v && v->IsInt()) values[key].insert(v->AsInt());
    return values[key];
  };
  for (const char* key : {"HairColor", "HairBackType", "HairFrontType", "BodyColor", "EyeColor", "EyeType", "BrowsType",
                          "MouthType", "ClothTiming", "ClothSelect", "ClothNo", "FaceShine"})
    withDefault(key);
  for (int i = 1; i <= 9; ++i) withDefault("AnswerTbl[" + std::to_string(i) + "].Answer");
  return values;
}

TEST(ContentArtTest, EveryImageTheDataCanAskForIsThere) {
  HeroineStage stage(false);
  auto values = ValuesInTheContent(*stage.scenario);
  std::set<std::string> paths;
  // Returns a copy, and throws for a key that was not collected above, so a name added to the list
  // below must be added there too.
  auto each = [&](const char* key) { return values.at(key); };
  // The layered heroine: every combination of the values each layer reads.
  story::ParameterStore store;
  std::vector<std::string> keys = {"HairColor", "HairBackType", "HairFrontType", "BodyColor", "EyeColor", "EyeType",
                                   "BrowsType", "MouthType",    "ClothTiming",   "ClothSelect", "ClothNo", "FaceShine"};
  auto* character = stage.world.Engine().CreateObject("Otome").AddComponent<ADV::OtomeCharacter>();
  // Walks the keys by recursion: level k tries each value of key k, and past the last key all
  // twelve are set and the layers' paths are read. The number of reads is the product of the set
  // sizes: sets of 2, 3 and otherwise 1 give 6. The lambda is passed to itself because it cannot
  // refer to its own name.
  auto compose = [&](auto&& self, size_t k) -> void {
    if (k == keys.size()) {
      character->ReadAvatarParams(store, ADV::AvatarParams::All);
      for (const std::string& p : character->RelativePaths()) paths.insert("CharaAvater/" + p);
      return;
    }
    for (int v : each(keys[k].c_str())) {
      // The store starts empty, so a parameter is defined on its first visit; later visits only
      // overwrite its value.
      if (!store.TryGet(keys[k])) store.DefineParameter(keys[k], story::ParameterScope::Save, story::Value(v));
      store.Set(keys[k], story::Value(v));
      self(self, k + 1);
    }
  };
  compose(compose, 0);
  // Fixed paths that the combinations above do not supply: the default cloth, the closed eye and
  // the mouth shapes of the lip sync.
  paths.insert("CharaAvater/" + std::string(ADV::OtomeCharacter::DefaultCloth));
  paths.insert("CharaAvater/" + std::string(ADV::OtomeEyeBlink::CloseEyePath));
  for (std::string_view shape : ADV::OtomeLipSync::ShapePaths) paths.insert("CharaAvater/" + std::string(shape));

  // The simple heroine of the screens (clothes type 1) from every questionnaire answer.
  auto answers = [&](int n) { return each(("AnswerTbl[" + std::to_string(n) + "].Answer").c_str()); };
  // Fills up to three digits: 7 becomes "007", 12 becomes "012", and 1234 stays as it is. The size
  // test comes first because the unsigned subtraction would wrap for longer numbers.
  auto pad = [](int v) {
    std::string s = std::to_string(v);
    return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
  };
  // Answer 1 is shared by back and front hair, while answers 3 and 2 choose their shapes. With
  // answer 1 = 1 and answer 3 = 2 the back layer is Simple_hair_b_001002.
  for (int c : answers(1)) {
    for (int t : answers(3)) paths.insert("SimpleAvater/HairBack/Simple_hair_b_" + pad(c) + pad(t));
    for (int t : answers(2)) paths.insert("SimpleAvater/HairFront/Simple_hair_f_" + pad(c) + pad(t));
  }
  for (int c : answers(4))
    for (int t : answers(5)) paths.insert("SimpleAvater/Eye/Simple_Eye" + pad(c) + pad(t));
  for (int s : answers(6)) paths.insert("SimpleAvater/Cloth/Simple_Cloth001" + pad(s));
  for (int m : answers(7)) paths.insert("SimpleAvater/Mouth/Simple_Mouth" + pad(m));
  for (int b : answers(8)) paths.insert("SimpleAvater/Body/Simple_Body" + pad(b));
  for (int b : answers(9)) paths.insert("SimpleAvater/Brows/Simple_Brows" + pad(b));

  // A parameter without values makes its loops add nothing. The minimum keeps the test from
  // passing on a nearly empty list.
  ASSERT_GT(paths.size(), 15u);
  std::vector<std::string> full;
  for (const std::string& path : paths) full.push_back("Otome_2/Texture/" + path);
  // The catalogues' pictures, from every row of their tables.
  for (const Scripts::UI::CataloguePictures& p : {Scripts::UI::kCostumePictures, Scripts::UI::kDatabasePictures}) {
    const story::ParameterTable* table = stage.scenario->Params().GetTable(std::string(p.table) + "{}");
    ASSERT_NE(table, nullptr) << p.table;
    ASSERT_FALSE(table->Empty()) << p.table;
    // PathOf() supplies the whole path, so these rows skip the prefix added above.
    for (const story::ParameterRow& row : *table) full.push_back(p.PathOf(row));
  }
  full.emplace_back(CalendarPages::July);
  full.emplace_back(CalendarPages::August);
  // EXPECT, not ASSERT, so one run names each missing picture.
  for (const std::string& path : full) EXPECT_TRUE(stage.world.Resources().LoadTexture(path)) << path;
}

TEST(ContentArtTest, ThePicturesTellTheirValuesApart) {
  testing_support::TestWorld world;
  // A texture that does not load gives an empty vector, which the loop below reports by path.
  auto pixels = [&](const std::string& path) {
    auto texture = world.Resources().LoadTexture("Otome_2/Texture/CharaAvater/" + path);
    return texture ? texture->Pixels() : std::vector<unsigned char>();
  };
  const std::vector<std::vector<std::string>> groups = {
      {"Eye/Eye001001", "Eye/Eye000102", "Eye/Eye001002"},
      {"Mouth/Mouth001", "Mouth/Mouth002", "Mouth/Mouth005", "Mouth/Mouth010", "Mouth/Mouth000"},
      {"Cloth/clothes000000", "Cloth/clothes010100", "Cloth/clothes010200", "Cloth/clothes010300"},
      {"HairBack/hair_b_001001", "HairBack/hair_b_002001", "HairBack/hair_b_001002", "HairBack/hair_b_003000"},
      {"HairFront/hair_f_001000", "HairFront/hair_f_001001", "HairFront/hair_f_002002"},
  };
  for (const auto& group : groups) {
    // A new set for each group: pictures are compared only with others of their kind, and one
    // differing byte is enough to tell two apart.
    std::set<std::vector<unsigned char>> seen;
    for (const std::string& path : group) {
      auto p = pixels(path);
      ASSERT_FALSE(p.empty()) << path;
      EXPECT_TRUE(seen.insert(p).second) << path << " looks like another of its kind";
    }
  }
}

}  // namespace
}  // namespace characters_test
