// Links and the browser: addresses built for list rows, the ".htm" fallback command, and real launches
// of a recorder registered as the browser.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/handles.h"
#include "app/links.h"
#include "app/status_strip.h"
#include "banner/player.h"
#include "banner/schedule.h"
#include "foundation/settings.h"
#include "quotes/hosts.h"
#include "quotes/sources.h"
#include "tests/app/url_capture.h"
#include "tests/store/test_support.h"

namespace {

// Each host slot the cases reach is set to site.test, and HOST_MAKER to maker.test:8080, so each
// expected address shows which slot and path SymbolPageUrl chose. For example, "ABC.TO" with chart
// 1 loses ".TO" and gains "ca:", while "abc.to" keeps its lower case.
TEST(Links, PageOfASymbol) {
  for (int slot : {HOST_MARKETS, HOST_UK_LIST, HOST_DETAIL_PAGE, HOST_YAHOO, HOST_CHART, HOST_MAKER})
    SetHostEntry(slot, slot == HOST_MAKER ? "maker.test:8080" : "site.test");
  struct Case {
    const char* symbol;
    // chart 1 asks for the chart page, which every symbol here but "$DJI" gets; with 0, the quote
    // source decides the page.
    int chart, source;
    const char* url;
  } cases[] = {
      {"$DJI", 1, SRC_YAHOO, "http://site.test/markets/us_markets.html"},
      {"ABC.TO", 1, SRC_YAHOO, "http://site.test/quickchart/quickchart.asp?symb=ca:ABC"},
      {"abc.to", 1, SRC_PC_QUOTE, "http://site.test/quickchart/quickchart.asp?symb=ca:abc"},
      {"ABC", 1, SRC_YAHOO, "http://site.test/quickchart/quickchart.asp?symb=ABC"},
      {"IBM", 0, SRC_YAHOO, "http://site.test/quotes/IBM/view/dv"},
      {"IBM", 0, SRC_UK_YAHOO, "http://site.test/q?s=IBM&d=5d"},
      {"IBM", 0, SRC_PC_QUOTE, "http://site.test/stocks/detailquote.php?ticker=IBM"},
      {"IBM", 0, SRC_TEXT_QUOTE, "http://maker.test:8080/"},
  };
  for (const Case& c : cases) {
    char url[WEB_ADDRESS_SIZE];
    EXPECT_TRUE(SymbolPageUrl(url, sizeof url, c.symbol, c.chart, c.source));
    EXPECT_STREQ(url, c.url) << c.symbol << " " << c.chart << " " << c.source;
  }
  char small[30];
  EXPECT_FALSE(SymbolPageUrl(small, sizeof small, "IBM", 0, SRC_YAHOO));  // refused, not cut
  EXPECT_STREQ(small, "");
  // Restores the host table so that later tests do not see site.test.
  ResetHostTable();
}

// The cases expect the command to be cut where %1 (or the quote opening it) begins, dropping any
// later arguments such as -new, and then a space and the quoted URL to be added. That is why the
// first two lines have two spaces, and a command without %1 has one.
TEST(Links, BrowserCommandOfTheHtmFallback) {
  const std::string longUrl = "http://x.test/" + std::string(500, 'a');
  struct Case {
    const char* command;
    std::string url;
    const char* line;  // NULL: refused
  } cases[] = {
      {"\"c:\\b\\browser.exe\" \"%1\"", "http://a.test/p?q=1", "\"c:\\b\\browser.exe\"  \"http://a.test/p?q=1\""},
      {"c:\\b\\browser.exe %1 -new", "http://a.test/", "c:\\b\\browser.exe  \"http://a.test/\""},
      {"c:\\b\\browser.exe", "http://a.test/", "c:\\b\\browser.exe \"http://a.test/\""},
      {"c:\\b\\browser.exe", "http://a.test/\" & calc.exe", NULL},  // would leave the quotes
      {"c:\\b\\browser.exe", longUrl, NULL},                         // does not fit: refused, not cut
      {"  %1", "http://a.test/", NULL},                              // no program
  };
  for (const Case& c : cases) {
    // Pre-filled with "x" so that the empty-string check after a refusal proves the function
    // cleared the buffer.
    char line[BROWSER_COMMAND_SIZE] = "x";
    EXPECT_EQ(BuildBrowserCommand(line, sizeof line, c.command, c.url.c_str()), c.line != NULL) << c.command;
    EXPECT_STREQ(line, c.line ? c.line : "") << c.command;
  }
}

// Only http and https, in any letter case, pass; other schemes, embedded quotes, CR/LF and the
// empty string are refused.
TEST(Links, SafeWebAddresses) {
  for (const char* url : {"http://banner.test/a?b=c", "HTTPS://banner.test/"}) EXPECT_TRUE(IsSafeWebAddress(url));
  for (const char* url : {"file:///c:/windows", "javascript:alert(1)", "http://a.test/\"x", "http://a.test/\r\nx", ""})
    EXPECT_FALSE(IsSafeWebAddress(url)) << url;
}

// A visible window at a quiet place of the screen (one per test), so that the cursor can point at its
// children.
struct Stage {
  CursorLock cursor;
  HWND hwnd;
  // Each test passes its own x, so windows sit apart; the 300x200 topmost popup at y 560 is where
  // the tests aim the cursor in screen coordinates.
  explicit Stage(int x) {
    hInst = GetModuleHandleA(NULL);
    Hyper_RegisterClasses(hInst, IDC_LINKCURSOR);
    hwnd = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "links", WS_POPUP | WS_VISIBLE, x, 560, 300, 200, NULL, NULL,
                           hInst, NULL);
    // Dispatches the pending messages so that the window is shown before any cursor is placed over
    // it.
    Pump();
  }
  ~Stage() { DestroyWindow(hwnd); }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // The button messages carry lParam 0, so press and release are told apart only by where
  // SetCursorPos left the cursor.
  void Click(HWND target, POINT press, POINT release) {
    SetCursorPos(press.x, press.y);
    SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SetCursorPos(release.x, release.y);
    SendMessageA(target, WM_LBUTTONUP, 0, 0);
  }
};

// Of the five calls, only three should launch: the one without a window and the fallback address
// with a quote produce nothing, the latter being logged as refused.
TEST(Links, OpenUrlThroughTheShellAndTheHtmFallback) {
  FreshStore("openurl", "");
  bRegistryReady = TRUE;
  StartUrlCapture();
  Stage stage(100);
  OpenUrl(NULL, "http://nothing.test/");                       // no window: nothing
  OpenUrl(stage.hwnd, "twnone://refused.test/\"quoted");       // fallback refuses the quote
  OpenUrl(stage.hwnd, "http://quotes.test/IBM");
  OpenUrl(stage.hwnd, "mailto:someone@maker.test");
  // The twnone scheme has no handler, so the ".htm" browser command runs; the URL with its space
  // arrives quoted as one argument.
  OpenUrl(stage.hwnd, "twnone://fallback.test/a b");           // no handler: the .htm command
  std::vector<std::string> urls = CapturedUrls(3);
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_EQ(urls[0], "\"http://quotes.test/IBM\"");
  EXPECT_EQ(urls[1], "\"mailto:someone@maker.test\"");
  EXPECT_EQ(urls[2], "\"twnone://fallback.test/a b\"");
  EXPECT_NE(LogText().find("twrecorder.htm"), std::string::npos);  // the fallback was taken
  EXPECT_NE(LogText().find("address refused"), std::string::npos);
}

// With the stage at (400,560), the link covers screen 410..510 x 570..590, the layer 600..660 and
// the long layer 670..730. (650,740) is inside the window but over no child.
TEST(Links, ClickReleasedOverTheLinkOpensIt) {
  FreshStore("hyper", "");
  StartUrlCapture();
  Stage stage(400);
  HWND link = Hyper_Create(stage.hwnd, "maker", "http://maker.test/about", 10, 10, 100, 20);
  HWND layer = Hyper_CreateLayer(stage.hwnd, "", "http://banner.test/", 10, 40, 100, 60);
  // A 264-character address is too long to be kept, so clicking this layer opens nothing.
  HWND tooLong = Hyper_CreateLayer(stage.hwnd, "", ("http://x.test/" + std::string(250, 'a')).c_str(), 10, 110,
                                   100, 60);
  ASSERT_TRUE(link && layer && tooLong);
  Stage::Pump();
  const POINT overLink = {460, 580}, overLayer = {460, 630}, overLong = {460, 700}, outside = {650, 740};
  stage.Click(link, overLink, outside);  // released outside: nothing
  stage.Click(tooLong, overLong, overLong);  // the address did not fit: none kept
  stage.Click(layer, overLayer, overLayer);
  stage.Click(link, overLink, overLink);
  // Only two launches are expected, in click order: the layer, then the link.
  std::vector<std::string> urls = CapturedUrls(2);
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], "\"http://banner.test/\"");
  EXPECT_EQ(urls[1], "\"http://maker.test/about\"");
}

TEST(Links, RowUnderTheCursorOpensItsPage) {
  FreshStore("viewsymbol", "");
  StartUrlCapture();
  SetHostEntry(HOST_CHART, "chart.test");
  Stage stage(700);
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  hListView = CreateWindowA(WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, stage.hwnd,
                            NULL, hInst, NULL);
  LVCOLUMNA col = {};
  col.mask = LVCF_WIDTH;
  col.cx = 200;
  SendMessageA(hListView, LVM_INSERTCOLUMNA, 0, (LPARAM)&col);
  const char* symbols[] = {"IBM", "ABC.TO"};
  for (int i = 0; i < 2; ++i) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i;
    item.pszText = (char*)symbols[i];
    // lParam holds the stock's rowid, 1 for IBM and 2 for ABC.TO.
    item.lParam = i + 1;  // the stock's rowid
    SendMessageA(hListView, LVM_INSERTITEMA, 0, (LPARAM)&item);
  }
  RECT row;
  row.left = LVIR_LABEL;
  // Setting left to LVIR_LABEL before the call asks for the label rectangle of row 1, ABC.TO.
  SendMessageA(hListView, LVM_GETITEMRECT, 1, (LPARAM)&row);
  POINT pt = {row.left + 5, (row.top + row.bottom) / 2};
  ClientToScreen(hListView, &pt);
  // 150 pixels below the second row's middle lies past both rows, so no row is hit and nothing
  // opens.
  SetCursorPos(pt.x, pt.y + 150);  // below the rows: nothing
  ViewSymbolAtSource(stage.hwnd, 1);
  SetCursorPos(pt.x, pt.y);
  // Over ABC.TO with 1, the expected address is the same chart page that chart 1 gave in
  // PageOfASymbol, here on chart.test.
  ViewSymbolAtSource(stage.hwnd, 1);
  std::vector<std::string> urls = CapturedUrls(1);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "\"http://chart.test/quickchart/quickchart.asp?symb=ca:ABC\"");
  DestroyWindow(hListView);
  // hListView is shared, so it is cleared to keep later code from using the destroyed window.
  hListView = NULL;
  ResetHostTable();
}

// A double click counts only inside the strip at the bottom of the client area. There it opens the
// current slot's link when that slot is valid and its link passes as a web address; otherwise it
// opens the maker's home page.
TEST(Links, DoubleClickOnTheStripOpensTheBannerLinkOnlyWhenItIsAWebAddress) {
  FreshStore("dblclick", "");
  StartUrlCapture();
  SetHostEntry(HOST_MAKER, "maker.test");
  Stage stage(100);
  SetBannerShown(1);
  InitStatusArea(stage.hwnd, NULL, NULL);
  RECT rc;
  GetClientRect(stage.hwnd, &rc);
  // The strip's top edge in client coordinates; y top-1 is the last pixel above it.
  const int top = rc.bottom - GetStatusAreaHeight();
  CurrentBanner = 5;
  BannerEntry& slot = BannerSchedule[5];
  slot.valid = 1;
  snprintf(slot.link_url, sizeof slot.link_url, "http://banner.test/offer");
  OnBannerDoubleClick(stage.hwnd, 1, 10, top - 1);  // above the strip: nothing
  OnBannerDoubleClick(stage.hwnd, 1, 10, top);
  snprintf(slot.link_url, sizeof slot.link_url, "HTTP://banner.test/\"x");  // not a plain web address
  OnBannerDoubleClick(stage.hwnd, 1, 10, rc.bottom - 1);  // the home page instead
  slot.valid = 0;
  snprintf(slot.link_url, sizeof slot.link_url, "http://banner.test/offer");
  OnBannerDoubleClick(stage.hwnd, 1, 10, top);  // no valid slot: the home page
  std::vector<std::string> urls = CapturedUrls(3);
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_EQ(urls[0], "\"http://banner.test/offer\"");
  EXPECT_EQ(urls[1], "\"http://maker.test/\"");
  EXPECT_EQ(urls[2], "\"http://maker.test/\"");
  ResetHostTable();
}

}  // namespace
