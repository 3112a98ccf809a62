// Which rows go into each request, and the exact addresses and raw request bytes.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>

#include "app/status_strip.h"
#include "foundation/settings.h"
#include "banner/schedule.h"
#include "quotes/cycle.h"
#include "quotes/hosts.h"
#include "quotes/request.h"
#include "quotes/sources.h"
#include "store/database.h"

void ResetStocks();
long long AddStock(const char* symbol, int market);

// Fills the buffer with 'x' first, so the check below fails unless the builder's result is nonzero
// exactly when it wrote a non-empty address; returns that address, "" when none is built.
static std::string Url() {
  char url[URL_SIZE];
  memset(url, 'x', sizeof url);
  int r = BuildRequestUrl(url);
  EXPECT_EQ(r, url[0] != '\0');
  return url;
}

// The returned count must equal the length of the bytes written, so an empty request returns 0.
static std::string Raw(int useProxy) {
  char req[RAW_REQUEST_SIZE];
  int n = BuildRawRequest(req, sizeof req, useProxy);
  EXPECT_EQ((size_t)n, strlen(req));
  return req;
}

// The CSV address a '+'-joined list should give, with the default host and the fixed field list.
static std::string Csv(const char* list) {
  return std::string("http://csv.quotes.example/d/quotes.csv?s=") + list + "&f=sd1t1l1ohgvwdyrc1pjkn";
}

class Request : public ::testing::Test {
 protected:
  // Each test starts from the default hosts, an empty portfolio at the start of a quote step and
  // the CSV source, so tests that change them leave no trace.
  void SetUp() override {
    ResetHostTable();
    ResetStocks();
    nQuoteSource = SRC_YAHOO;
  }
};

// Symbols starting with '^' are kept out of the CSV batch and asked for in one JSON request built
// by the next call; the third call finds nothing left and builds no address.
TEST_F(Request, YahooDivertsIndexSymbolsToOneJsonRequestAfterTheCsvBatches) {
  AddStock("IBM", 0);
  AddStock("^DJI", 0);
  AddStock("BCE", 1);
  AddStock("^dji", 0);
  EXPECT_EQ(Url(), Csv("IBM+BCE.TO"));
  EXPECT_STREQ(szSymbolList, "IBM+BCE.TO");
  EXPECT_STREQ(szYahooExtraCallQuery, "^DJI");  // the lower-case repeat is not added again
  EXPECT_EQ(bYahooExtraPending, 1);
  std::string json = Url();
  EXPECT_EQ(json.rfind("https://json.quotes.example/v7/finance/quote?lang=en-US&region=US&corsDomain="
                       "csv.quotes.example&fields=symbol,longName,shortName,",
                       0),
            0u)
      << json;
  EXPECT_NE(json.find(",sparkline,marketCap&symbols=^DJI&formatted=false"), std::string::npos) << json;
  EXPECT_EQ(bYahooCsvExpected, 0);
  EXPECT_EQ(bYahooExtraPending, 0);
  char status[STATUS_TEXT_SIZE];
  GetStatusText(status, sizeof status);
  EXPECT_STREQ(status, "Checking ^DJI");
  EXPECT_EQ(Url(), "");
}

// With 45 rows the first batch takes rows 0 to 29 (row 0, on market 1, as "S00.TO"), the second
// rows 30 to 44, the third nothing.
TEST_F(Request, YahooBatchesOfThirtyAndASingleSymbolGetsRowZeroWithItsSuffix) {
  char sym[16];
  std::string first = "S00.TO", second;
  for (int i = 0; i < 45; ++i) {
    snprintf(sym, sizeof sym, "S%02d", i);
    AddStock(sym, i == 0 ? 1 : 0);
    if (i > 0 && i < 30) first += std::string("+") + sym;
    if (i >= 30) second += std::string(i > 30 ? "+" : "") + sym;
  }
  EXPECT_EQ(Url(), Csv(first.c_str()));
  EXPECT_EQ(nNextItem, 30);
  EXPECT_EQ(Url(), Csv(second.c_str()));
  EXPECT_EQ(Url(), "");

  // 31 rows: the lone 31st symbol is sent with row 0 as listed on its market.
  ResetStocks();
  for (int i = 0; i < 31; ++i) {
    snprintf(sym, sizeof sym, "S%02d", i);
    AddStock(sym, i == 0 ? 1 : 0);
  }
  // Consumes rows 0 to 29, leaving S30 alone for the next batch.
  Url();
  EXPECT_EQ(Url(), Csv("S30+S00.TO"));

  ResetStocks();
  // A one-row list sends its symbol twice, suffix and all, and a lower-case symbol goes out
  // upper-cased.
  AddStock("BCE", 1);
  EXPECT_EQ(Url(), Csv("BCE.TO+BCE.TO"));
  ResetStocks();
  AddStock("ibm", 0);
  EXPECT_EQ(Url(), Csv("IBM+IBM"));
}

// Each 29-character symbol on market 1 becomes 32 characters with ".TO", so 15 of them and 14 '+'
// make 494 characters; the 16th would not fit.
TEST_F(Request, YahooBatchEndsBeforeTheListWouldOverflowAndUnknownMarketsCountAsUs) {
  std::string longSym(29, 'L');
  for (int i = 0; i < 20; ++i) {
    longSym[27] = (char)('A' + i);
    AddStock(longSym.c_str(), 1);
  }
  AddStock("ODD", 9);
  std::string url = Url();
  EXPECT_EQ(strlen(szSymbolList), 15u * 32 + 14);  // 15 symbols of 32 characters and 14 '+'
  EXPECT_EQ(nNextItem, 15);                         // the 16th row did not fit and was not consumed
  // The second batch takes the 5 remaining long rows and ODD, so nNextItem goes from 15 to 21;
  // ODD, on market 9, gets no suffix.
  Url();
  EXPECT_EQ(nNextItem, 21);
  EXPECT_NE(std::string(szSymbolList).find("+ODD"), std::string::npos) << szSymbolList;
  EXPECT_EQ(std::string(szSymbolList).find("ODD."), std::string::npos) << szSymbolList;
}

// The address carries "V.ABC" while szSymbolList keeps the bare "ABC".
TEST_F(Request, OneSymbolSourcesAndTheUkListTakeMarketPrefixAndCaSuffix) {
  AddStock("ABC", 3);
  AddStock("BCE", 1);
  nQuoteSource = SRC_TEXT_QUOTE;
  EXPECT_EQ(Url(), "http://text.quotes.example/cgi-bin/qso?tick=V.ABC");
  EXPECT_STREQ(szSymbolList, "ABC");
  nQuoteSource = SRC_PC_QUOTE;
  EXPECT_EQ(Url(), "http://detail.quotes.example/stocks/detailquote.php?ticker=BCE.ca");
  // The text source took row 0 and the detail source row 1, so no row is left.
  EXPECT_EQ(Url(), "");

  ResetStocks();
  nQuoteSource = SRC_UK_YAHOO;
  // Rows alternate between markets 0 and 1; the UK list asks nine symbols a request and adds no
  // suffix: U0 to U8, then U9 and U10.
  for (int i = 0; i < 11; ++i) AddStock(("U" + std::to_string(i)).c_str(), i % 2);
  EXPECT_EQ(Url(), "http://uk.quotes.example/q?s=U0+U1+U2+U3+U4+U5+U6+U7+U8&d=t&o=t");
  EXPECT_EQ(Url(), "http://uk.quotes.example/q?s=U9+U10&d=t&o=t");
}

TEST_F(Request, VersionAndBannerAddressesFollowTheHostTable) {
  ASSERT_TRUE(SetHostEntry(HOST_MAKER, "127.0.0.1:8123"));
  nNetworkState = STA_VERSION_CHECK;
  // The raw version request carries the whole address even without a proxy.
  EXPECT_EQ(Url(), "http://127.0.0.1:8123/pages/tarnwick_version_text.html");
  EXPECT_EQ(Raw(0), "GET http://127.0.0.1:8123/pages/tarnwick_version_text.html HTTP/1.0\r\n\r\n");
  nNetworkState = STA_BANNER_GET;
  strcpy(szBannerUrl, "http://127.0.0.1:8123/images/tw001.png");
  EXPECT_EQ(Url(), szBannerUrl);
  // With nNetworkState at 14 no address is built.
  nNetworkState = 14;
  EXPECT_EQ(Url(), "");
  // Cleared so later tests never build this banner address.
  szBannerUrl[0] = '\0';
}

TEST_F(Request, RawRequestBytesWithAndWithoutProxy) {
  AddStock("IBM", 0);
  AddStock("ABC", 3);
  nQuoteSource = SRC_PC_QUOTE;
  // Without a proxy only the path is sent, with two blanks before the protocol; nNextItem is put
  // back so the proxied request asks for the same row.
  EXPECT_EQ(Raw(0), "GET /stocks/detailquote.php?ticker=IBM  HTTP/1.0\r\n\r\n");
  nNextItem = 0;
  EXPECT_EQ(Raw(1), "GET http://detail.quotes.example/stocks/detailquote.php?ticker=IBM  HTTP/1.0\r\n\r\n");
  nQuoteSource = SRC_TEXT_QUOTE;
  // The text source sends a request line with no protocol, then the list is exhausted.
  EXPECT_EQ(Raw(0), "GET /cgi-bin/qso?tick=V.ABC\r\n");
  EXPECT_EQ(Raw(0), "");
  ASSERT_TRUE(SetHostEntry(HOST_DETAIL_PAGE, "localhost:8080"));
  nQuoteSource = SRC_UK_YAHOO;
  nNextItem = 0;
  // The Host header comes from the detail-page entry set just above, not from the UK list's own
  // host.
  EXPECT_EQ(Raw(1),
            "GET http://uk.quotes.example/q?s=IBM+ABC&d=t&o=t HTTP/1.0\r\n\r\nConnection: Keep-Alive\r\n"
            "User-Agent: Mozilla/3.0 (WinNT; I)\r\nHost: localhost:8080\r\n"
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n");
  nQuoteSource = SRC_YAHOO;
  nNextItem = 0;
  // Market 3 on the CSV source gets ".V".
  EXPECT_EQ(Raw(0), "GET /d/quotes.csv?s=IBM+ABC.V&f=sd1t1l1ohgvwdyrc1pjkn HTTP/1.0\r\n\r\n");
}

TEST(Hosts, ValuesAreHostOrHostAndPortAndMalformedOnesAreRefused) {
  ResetHostTable();
  EXPECT_TRUE(SetHostEntry(HOST_YAHOO, " localhost:8443 "));
  EXPECT_STREQ(SourceHost[HOST_YAHOO], "localhost");
  EXPECT_EQ(SourcePort[HOST_YAHOO], 8443);
  EXPECT_STREQ(SourceUrlPrefix[HOST_YAHOO], "http://localhost:8443");
  EXPECT_EQ(SourcePort[HOST_YAHOO_JSON], 443);
  EXPECT_EQ(SourcePort[HOST_UK_LIST], 80);
  const char* bad[] = {"", ":80", "host:", "host:0", "host:65536", "host:8x", "a b", "h/p", "h:1:2", "x\r\nHost: y"};
  // Each refused value leaves the earlier entry as it was, as the next check shows.
  for (const char* b : bad) EXPECT_FALSE(SetHostEntry(HOST_YAHOO, b)) << b;
  EXPECT_STREQ(SourceHostPort[HOST_YAHOO], "localhost:8443");
  EXPECT_FALSE(SetHostEntry(HOST_COUNT, "x"));
  ResetHostTable();
  EXPECT_STREQ(SourceUrlPrefix[HOST_YAHOO], "http://csv.quotes.example");
  IniPutString(NULL, "Hosts", "Maker", "127.0.0.1:9");
  IniPutString(NULL, "Hosts", "Chart", "bad host");
  // A valid "Hosts" value replaces its default; an invalid one keeps the default.
  LoadHostTable(NULL);
  EXPECT_STREQ(SourceUrlPrefix[HOST_MAKER], "http://127.0.0.1:9");
  EXPECT_STREQ(SourceHost[HOST_CHART], "chart.example");
  IniPutString(NULL, "Hosts", NULL, NULL);
  ResetHostTable();
}

// A stock row that cannot be read (a damaged page of its own) costs its stock only: the rows after it
// are still asked for.
TEST_F(Request, ARowThatCannotBeReadCostsOnlyItsStock) {
  AddStock("A", 0);
  // B's name spills over pages of its own; the first of them then links to a page the file lacks.
  oDatabase.SQLCall(("update stock set name = '" + std::string(9000, 'Q') + "' where rowid = " +
                     std::to_string(AddStock("B", 0))).c_str());
  AddStock("C", 0);
  // Committed and closed before the file is patched under the store, then reopened.
  oDatabase.CommitTransaction();
  ASSERT_EQ(oDatabase.FoldLog(5000), 0);
  oDatabase.Close();
  FILE* f = fopen(oDatabase.szDatabasePath, "r+b");
  char page[4096];
  // Walks the file in 4096-byte pages for the first page that is all 'Q' after its first four
  // bytes, a page of B's name, and overwrites those four bytes.
  for (long at = 0; f && fread(page, 1, sizeof page, f) == sizeof page; at += sizeof page)
    if (std::string(page + 4, sizeof page - 4) == std::string(sizeof page - 4, 'Q')) {
      fseek(f, at, SEEK_SET);
      fwrite("\x00\xff\xff\xff", 1, 4, f);
      break;
    }
  if (f) fclose(f);
  oDatabase.OpenDatabase();
  // Rows A and C are still batched; B is left out.
  EXPECT_EQ(Url(), Csv("A+C"));
}
