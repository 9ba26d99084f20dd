/*
 * Checks the CSV report, which gives the figures raw where the text report rounds and groups them.
 * Each test prints a SmallRun to a string and compares all of it: the header, one hub row, then a
 * row per node, each ended by CR LF. Quoting is also tested on its own through csv_field.
 */
#include "report/csv_report.h"

#include <gtest/gtest.h>

#include <string>

#include "report/small_run.h"

namespace tavrin {
namespace {

std::string csv(const SmallRun& run) {
  StringSink sink;
  print_csv_report(sink, run.input());
  return sink.text();
}

const std::string k_header = std::string(k_csv_header) + "\r\n";

// The last column is the dollar share in whole cents: 78.947... becomes 7895. Sent, created and
// their sum have a column each, and the node count is empty in node rows.
TEST(CsvReport, WholeTextOfASmallRun) {
  EXPECT_EQ(
      csv(SmallRun::two_nodes()),
      k_header +
          "hub,,15,2,3784,250,900,40,10,50,950,94.73684210526315,5.263157894736842,100,25000\r\n"
          "node,ALPHA,12,,3725,171.05263157894737,600,40,10,50,650,63.1578947368421,"
          "5.263157894736842,68.42105263157895,17105\r\n"
          "node,BETA42,3,,59,78.94736842105263,300,0,0,0,300,31.57894736842105,0,"
          "31.57894736842105,7895\r\n");
}

// Without an amount both the dollar column and the cents column at the end are empty, not 0.
TEST(CsvReport, EmptyRunAndNoDollars) {
  SmallRun run;
  EXPECT_EQ(csv(run), k_header + "hub,,0,0,0,,0,0,0,0,0,0,0,0,\r\n");
}

// An amount of 0 given is written as 0 in every row; none given leaves
// the column empty.
TEST(CsvReport, DollarsOfZeroAreAnAmount) {
  SmallRun run = SmallRun::two_nodes();
  run.config.dollars = 0.0;
  EXPECT_EQ(csv(run),
            k_header +
                "hub,,15,2,3784,0,900,40,10,50,950,94.73684210526315,5.263157894736842,100,0\r\n"
                "node,ALPHA,12,,3725,0,600,40,10,50,650,63.1578947368421,"
                "5.263157894736842,68.42105263157895,0\r\n"
                "node,BETA42,3,,59,0,300,0,0,0,300,31.57894736842105,0,"
                "31.57894736842105,0\r\n");
}

TEST(CsvReport, RawFiguresUngroupedAndUnrounded) {
  SmallRun run;
  NodeRecord& big = run.add("BIG");
  // As a double this would round up to 18446744073709551616.
  big.times_on = 18446744073709551615u;  // beyond a double's integers
  big.connect_seconds = -90;
  // Written out without an exponent. Doubles near 1e21 are 131072 apart, so adding 1234567.5 lands
  // on the ninth step, 1179648, which is what the node's total shows.
  big.bytes_received = 1e21;
  big.bytes_sent = 0.1;
  big.bytes_created = 1234567.5;
  run.totals.sessions = 4294967295u;
  run.totals.connect_seconds = -90;
  run.totals.bytes_received = 1e21;
  run.totals.grand_total = 1e21;
  EXPECT_EQ(csv(run),
            k_header +
                "hub,,4294967295,1,-90,,1000000000000000000000,0,0,0,"
                "1000000000000000000000,100,0,100,\r\n"
                "node,BIG,18446744073709551615,,-90,,1000000000000000000000,0.1,1234567.5,"
                "1234567.6,1000000000000001179648,100,0.00000000000012345676000000001,"
                "100.00000000000011,\r\n");
}

// A comma, a quote, CR or LF calls for quotes, and a quote inside is doubled; bytes above 0x7F do
// not.
TEST(CsvReport, FieldsQuotedOnlyWhenTheyMustBe) {
  struct Case {
    std::string text;
    std::string field;
  };
  const Case cases[] = {
      {"ALPHA", "ALPHA"},
      {"", ""},
      {"A,B", "\"A,B\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rend", "\"cr\rend\""},
      {"\xE9t\xC3\xA9 <&>", "\xE9t\xC3\xA9 <&>"},  // bytes as they are
  };
  for (const Case& c : cases) EXPECT_EQ(csv_field(c.text), c.field) << c.text;
}

TEST(CsvReport, HostileNamesStayInTheirField) {
  SmallRun run;
  run.add("A\"B,C");
  run.add("x\ny");
  EXPECT_EQ(csv(run), k_header +
                          "hub,,0,2,0,,0,0,0,0,0,0,0,0,\r\n"
                          "node,\"A\"\"B,C\",0,,0,,0,0,0,0,0,0,0,0,\r\n"
                          "node,\"x\ny\",0,,0,,0,0,0,0,0,0,0,0,\r\n");
}

}  // namespace
}  // namespace tavrin
