#include <gtest/gtest.h>

#include <sstream>

#include "platform/gdi/printer/test_printer.h"
#include "tools/print-client/print_job.h"

namespace korla::print {
namespace {

using PrintJobTest = gdi::testing::TestPrinterTest;

TEST_F(PrintJobTest, TheTestDocumentIsPrintedPageByPage) {
  PrintOptions options;
  options.printer = u"Test";
  options.documentName = u"Pages";
  options.copies = 2;
  options.collate = true;
  options.duplex = DMDUP_VERTICAL;
  std::ostringstream progress, errors;
  auto document = TestDocument();
  EXPECT_EQ(PrintDocument(*document, options, progress, errors), 0) << errors.str();
  EXPECT_EQ(progress.str(), "korla-print: page 1 of 2 printed\nkorla-print: page 2 of 2 printed\nkorla-print: \"Pages\" sent to Test\n");
  // The test driver has no document properties to take the choices.
  EXPECT_NE(errors.str().find("page options are left out"), std::string::npos) << errors.str();
  // The test driver writes a line a page (its page is too small for the document's margins to leave ink).
  EXPECT_EQ(Printed(), "page\npage\n");
}

// A document whose second page cannot be drawn.
class Broken : public Document {
 public:
  int pages() const override { return 2; }
  bool DrawPage(HDC, int index, SIZE, int, std::string* error) override {
    if (index == 0) return true;
    *error = "page " + std::to_string(index + 1) + " is broken";
    return false;
  }
};

TEST_F(PrintJobTest, AFailingPageAbortsTheJob) {
  PrintOptions options;
  options.printer = u"Test";
  std::ostringstream progress, errors;
  Broken document;
  EXPECT_EQ(PrintDocument(document, options, progress, errors), 1);
  EXPECT_EQ(progress.str(), "korla-print: page 1 of 2 printed\n");
  EXPECT_EQ(errors.str(), "korla-print: page 2 is broken\n");
  EXPECT_EQ(Printed(), "");  // an aborted job never reaches the port
}

TEST_F(PrintJobTest, AnUnknownPrinterIsAnError) {
  PrintOptions options;
  options.printer = u"Elsewhere";
  std::ostringstream progress, errors;
  auto document = TestDocument();
  EXPECT_EQ(PrintDocument(*document, options, progress, errors), 1);
  EXPECT_NE(errors.str().find("cannot open printer \"Elsewhere\""), std::string::npos);
  EXPECT_NE(errors.str().find("The printer name is invalid."), std::string::npos) << "the error in words: " << errors.str();
}

}  // namespace
}  // namespace korla::print
