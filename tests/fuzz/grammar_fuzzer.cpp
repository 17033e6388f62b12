// Fuzzes the grammar: any bytes as `km.grm`, loaded and walked over a small fixed family file
// with actions registered under the conversion's action names. The actions do what the
// conversion's kinds of action do to the tree: read values, hang a pointed record under the
// line ("expand"), let it go again ("shrink"), and steer the walk (leave the record, stop the
// file, end the program).

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gedcom/grammar.h"
#include "gedcom/node_tree.h"
#include "gedcom/record_reader.h"
#include "gedlib/ged_error.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr char kFamilies[] =
    "0 HEAD\r\n1 SUBM @U1@\r\n1 CHAR UTF-8\r\n"
    "0 @U1@ SUBM\r\n1 NAME Ida Researcher\r\n"
    "0 @I1@ INDI\r\n1 NAME Johann /Mueller/\r\n2 GIVN Johann\r\n1 SEX M\r\n1 BIRT\r\n2 DATE 3 MAR 1851\r\n"
    "2 PLAC Linz\r\n1 DEAT\r\n2 DATE 1920\r\n1 FAMC @F1@\r\n1 FAMS @F2@\r\n1 FAMS @F3@\r\n"
    "0 @I2@ INDI\r\n1 NAME Josef /Mueller/\r\n1 SEX M\r\n1 FAMS @F1@\r\n1 NOTE left out\r\n2 CONT too\r\n"
    "0 @I3@ INDI\r\n1 NAME Anna /Huber/\r\n1 SEX F\r\n1 FAMS @F1@\r\n1 FAMC @F9@\r\n"
    "0 @I4@ INDI\r\n1 NAME Maria /Weber/\r\n1 SEX F\r\n1 FAMS @F2@\r\n"
    "0 @I5@ INDI\r\n1 NAME Karl /Mueller/\r\n1 BIRT\r\n2 DATE 1875\r\n1 FAMC @F2@\r\n"
    "0 @F1@ FAM\r\n1 HUSB @I2@\r\n1 WIFE @I3@\r\n1 CHIL @I1@\r\n"
    "0 @F2@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I4@\r\n1 MARR\r\n2 DATE 1870\r\n1 CHIL @I5@\r\n"
    "0 @F3@ FAM\r\n1 HUSB @I1@\r\n"
    "0 TRLR\r\n";

constexpr std::int16_t kGoOn = 0;
constexpr std::int16_t kLeaveRecord = 150;
constexpr std::int16_t kStopFile = 250;
constexpr std::int16_t kEndProgram = -1;

// The pointed records read for one walk (from a stream of their own, as the conversion reads
// them), and those hung into the tree, newest last.
std::FILE* g_pointed = nullptr;
std::vector<GedNode*> g_attached;

std::int16_t read_values(GedNode* data, const char* /*text*/) {
  char field[40] = {};
  std::strncat(field, ged_value(data), sizeof field - 1);
  ged_tag(data);
  ged_xref(data);
  ged_find(data, "DATE", 1);
  ged_find(data, "NAME SURN", 1);
  ged_find(ged_parent(data), "FAMS", 2);
  return kGoOn;
}

std::int16_t expand(GedNode* data, const char* /*text*/) {
  const char* value = ged_value(data);
  if (value[0] != '@') return kGoOn;
  const std::string pointer = std::string(value).substr(0, std::strcspn(value + 1, "@") + 2);
  const char* at = std::strstr(kFamilies, ("0 " + pointer + " ").c_str());
  if (at == nullptr || std::fseek(g_pointed, at - kFamilies, SEEK_SET) != 0) return kGoOn;
  std::int16_t status = 0;
  GedNode* record = ged_read_record(g_pointed, &status, kPointedRecordBuffer);
  if (record == nullptr || status == kReadEndOfFile) return kGoOn;
  ged_add_child(data, record, -1);
  g_attached.push_back(record);
  return kGoOn;
}

std::int16_t shrink(GedNode* data, const char* /*text*/) {
  if (g_attached.empty()) return kGoOn;
  GedNode* record = g_attached.back();
  g_attached.pop_back();
  if (ged_parent(record) == data) ged_detach(record);
  return kGoOn;
}

int count_line(int /*level*/, GedNode* /*node*/, void* lines, void* /*unused*/) {
  ++*static_cast<int*>(lines);
  return 1;
}

std::int16_t write_record(GedNode* data, const char* /*text*/) {
  int lines = 0;
  ged_traverse(data, 0, 0, count_line, &lines, nullptr);
  return kGoOn;
}

std::int16_t leave_record(GedNode*, const char*) { return kLeaveRecord; }
std::int16_t stop_file(GedNode*, const char*) { return kStopFile; }
std::int16_t end_program_action(GedNode*, const char*) { return kEndProgram; }

void record_done() { g_attached.clear(); }

void walk(const std::uint8_t* data, std::size_t size) {
  fuzz::write_file("km.grm", data, size);
  fuzz::write_file("families.ged", kFamilies);
  std::FILE* grammar = std::fopen("km.grm", "rb");
  std::FILE* families = ged_open_gedcom("families.ged");
  g_pointed = std::fopen("families.ged", "rb");
  FUZZ_CHECK(grammar != nullptr && families != nullptr && g_pointed != nullptr);
  g_attached.clear();
  grammar_process_file(grammar, families);
  std::fclose(g_pointed);
  std::fclose(families);
  std::fclose(grammar);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::set_up_process();
  grammar_clear_actions();
  for (const char* name :
       {"setVariables", "storexref", "surName", "givenName", "sex", "birthDate", "birthPlace", "deathDate",
        "deaththPlace", "dadGvnName", "fathersMom", "momSurname", "mothersDad", "mothersMom", "spouseSurname",
        "spouseGivenName", "marriageDate", "marriagePlace", "momInLaw", "dadInLaw", "incMarrNo", "incChildNo",
        "childGivenName", "childBirtDate", "childDeatDate", "storeMarrNumber", "storeChildNumber", "storeSubm"}) {
    FUZZ_CHECK(grammar_register_action(name, read_values) == 0);
  }
  FUZZ_CHECK(grammar_register_action("expand", expand) == 0);
  FUZZ_CHECK(grammar_register_action("expand_spouse", expand) == 0);
  FUZZ_CHECK(grammar_register_action("shrink", shrink) == 0);
  FUZZ_CHECK(grammar_register_action("writeRecord", write_record) == 0);
  FUZZ_CHECK(grammar_register_action("leaveRecord", leave_record) == 0);
  FUZZ_CHECK(grammar_register_action("stopFile", stop_file) == 0);
  FUZZ_CHECK(grammar_register_action("endProgram", end_program_action) == 0);
  grammar_set_record_done(record_done);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_one_input([&] { walk(data, size); });
  return 0;
}
