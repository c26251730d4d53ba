// The record headers of a printer stream, for tests that check its sequence.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/stream_format.h"

namespace korla::render::testing {

struct Record {
  std::uint32_t type;
  std::uint32_t size;
  bool operator==(const Record&) const = default;
};

// The records of a whole job's stream, checking its framing.
inline std::vector<Record> Records(const std::vector<std::uint8_t>& stream) {
  const std::string exit(kUniversalExit.data(), kUniversalExit.size());
  const std::string text(stream.begin(), stream.end());
  EXPECT_EQ(text.substr(0, 13), exit + "JZJZ");
  std::vector<Record> records;
  std::size_t at = 13;
  while (at + kRecordHeaderSize <= stream.size()) {
    const Record record{ReadBigEndian32(&stream[at + 4]), ReadBigEndian32(&stream[at])};
    records.push_back(record);
    at += record.size;
    if (record.type == REC_END_DOC) break;
  }
  EXPECT_EQ(text.substr(std::min(at, text.size())), exit);
  return records;
}

// Exactly the sequence of a job of one page in `dataRecords` JBIG data records.
inline void ExpectOnePageJob(const std::vector<Record>& records, std::uint32_t pageRecordSize) {
  ASSERT_GE(records.size(), 8u);
  EXPECT_EQ(records[0], (Record{REC_PARAMETER_BLOCK, 88}));
  EXPECT_EQ(records[1], (Record{REC_START_DOC, 40}));
  EXPECT_EQ(records[2], (Record{REC_START_PAGE, pageRecordSize}));
  EXPECT_EQ(records[3], (Record{REC_JBIG_HEADER, 36}));
  for (std::size_t i = 4; i + 3 < records.size(); ++i) EXPECT_EQ(records[i].type, REC_JBIG_DATA);
  EXPECT_EQ(records[records.size() - 3], (Record{REC_END_JBIG, 16}));
  EXPECT_EQ(records[records.size() - 2], (Record{REC_END_PAGE, 16}));
  EXPECT_EQ(records[records.size() - 1], (Record{REC_END_DOC, 16}));
}

}  // namespace korla::render::testing
