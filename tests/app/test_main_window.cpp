// The main window's layout around the status strip, and its title.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string.h>
#include <string>

#include "app/alarms.h"
#include "app/columns.h"
#include "app/handles.h"
#include "app/main_commands.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/status_strip.h"
#include "store/database.h"
#include "tests/app/dialog_driver.h"
#include "tests/app/quote_list.h"

// The list and banner are children of main, stored in the globals hListView and hBannerWnd that
// LayoutMainWindow moves.
TEST(MainWindow, ListStopsAtTheStripAndTheTitleKeepsItsRoom) {
  HWND main = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 10, 10, 100, 100, NULL, NULL, NULL, NULL);
  ASSERT_TRUE(main != NULL);
  hListView = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | LVS_REPORT, 0, 0, 10, 10, main, NULL, NULL, NULL);
  hBannerWnd = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 20, 20, main, NULL, NULL, NULL);
  SetBannerShown(1);
  InitStatusArea(main, NULL, NULL);
  int strip = GetStatusAreaHeight();
  // The strip must be tall enough that half of it, used as a client height below, is still a real
  // height shorter than the strip.
  ASSERT_GT(strip, 60);

  // With a strip of 80, say, the first case leaves the list 300 - 80 = 220 tall; the second makes
  // the client 40 tall, shorter than the strip, where the list must get 0 and not a negative
  // height.
  struct { int width, height, listHeight; } sizes[] = {{500, 300, 300 - strip}, {400, strip / 2, 0}};
  for (auto& s : sizes) {
    RECT want = {0, 0, s.width, s.height};
    // AdjustWindowRect turns the wanted client size into the outer size for this style without a
    // menu, so the client comes out exactly width by height.
    AdjustWindowRect(&want, WS_OVERLAPPEDWINDOW, FALSE);
    MoveWindow(main, 10, 10, want.right - want.left, want.bottom - want.top, FALSE);
    LayoutMainWindow(main);
    RECT list;
    GetWindowRect(hListView, &list);
    // The list spans the whole client width.
    EXPECT_EQ(list.right - list.left, s.width);
    EXPECT_EQ(list.bottom - list.top, s.listHeight) << "client height " << s.height;
  }

  char title[600];
  // With no portfolio name the title is the program name alone.
  strcpy(szTitleBar, "");
  UpdateWindowTitle(main);
  GetWindowTextA(main, title, sizeof title);
  EXPECT_STREQ(title, "TarnWick 1.86.000");
  // A name filling szTitleBar to its last byte: the title still stops at 259 characters, with the
  // name in parentheses after the program name.
  memset(szTitleBar, 'P', sizeof szTitleBar - 1);
  szTitleBar[sizeof szTitleBar - 1] = 0;
  UpdateWindowTitle(main);
  GetWindowTextA(main, title, sizeof title);
  EXPECT_EQ(strlen(title), 259u);
  EXPECT_EQ(std::string(title).substr(0, 20), "TarnWick 1.86.000 (P");
  // Minimised, UpdateWindowTitle drops the program name.
  ShowWindow(main, SW_SHOWMINNOACTIVE);
  strcpy(szTitleBar, "Retirement");
  UpdateWindowTitle(main);
  GetWindowTextA(main, title, sizeof title);
  EXPECT_STREQ(title, "Retirement");  // on the task bar, the portfolio alone

  DestroyWindow(main);
  // Cleared so later tests never reach the destroyed windows.
  hListView = hBannerWnd = NULL;
  strcpy(szTitleBar, "");
}

TEST(MainWindow, ListNotificationsKeepToTheirRecords) {
  // The record where the list puts it: aligned, or at 2 mod 4 as 32-bit Wine's list sends some. A list
  // without the version-6 fields ends its custom-draw record after iSubItem: here, at a page nobody may touch.
  const size_t drawn = offsetof(NMLVCUSTOMDRAW, dwItemType);
  char* page = (char*)VirtualAlloc(NULL, 8192, MEM_COMMIT, PAGE_READWRITE);
  DWORD was;
  // The second of the two pages is made inaccessible.
  ASSERT_TRUE(page && VirtualProtect(page + 4096, 4096, PAGE_NOACCESS, &was));
  hListView = CreateWindowExA(0, WC_LISTVIEWA, "", LVS_REPORT, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  // Both options on, so the custom-draw handler takes its negative-colour and alternate-row paths.
  bNegativeInRed = bAlternateColor = TRUE;
  for (size_t at : {0, 2}) {
    char buf[16];
    // The 'G' fill marks bytes the handler must leave alone.
    memset(buf, 'G', sizeof buf);
    NMLVGETINFOTIPA tip;
    memset(&tip, 0, sizeof tip);
    tip.hdr.code = LVN_GETINFOTIPA;
    tip.pszText = buf;
    // With room for 10, the tip is cut to nine characters and a terminator, "double-cl", and
    // buf[10] keeps its 'G'.
    tip.cchTextMax = 10;
    // Eight spare bytes and 8-byte alignment, so record + 2 still holds the whole notification, 2
    // bytes past an aligned address.
    alignas(8) char record[sizeof tip + 8];
    memcpy(record + at, &tip, sizeof tip);
    EXPECT_EQ(MainWndProc(NULL, WM_NOTIFY, IDC_LISTVIEW, (LPARAM)(record + at)), 0);
    EXPECT_STREQ(buf, "double-cl") << at;
    EXPECT_EQ(buf[10], 'G');
    NMLVCUSTOMDRAW draw = {};
    draw.nmcd.hdr = {hListView, IDC_LISTVIEW, (UINT)NM_CUSTOMDRAW};
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    draw.nmcd.dwItemSpec = 1;  // an odd row
    // Preset to 7 so the check below shows the handler set the colour.
    draw.clrText = 7;
    // The start moves down by at bytes, so the at = 2 record is shifted like the tip.
    char* sent = (char*)memcpy(page + 4096 - drawn - at, &draw, drawn);
    EXPECT_EQ(MainWndProc(NULL, WM_NOTIFY, IDC_LISTVIEW, (LPARAM)sent), CDRF_NEWFONT);
    // Read back through the same short copy, as only drawn bytes were sent.
    memcpy(&draw, sent, drawn);
    EXPECT_EQ(draw.clrText, RGB(0, 0, 0));  // an empty cell is not negative
    EXPECT_EQ(draw.clrTextBk, crAltColor);
  }
  // Options turned off again for later tests.
  bNegativeInRed = bAlternateColor = FALSE;
  DestroyWindow(hListView);
  hListView = NULL;
  VirtualFree(page, 0, MEM_RELEASE);
}

TEST(MainWindow, TrayModeHidesAMinimisedWindowOnlyWhileTheIconExists) {
  HWND main = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, NULL, NULL, NULL, NULL);
  // A tool window holds the tray icon for the test.
  HWND tray = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", 0, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
  ASSERT_TRUE(main && tray);
  bSystemTray = 1;
  // Removed first, so the test starts with no icon.
  RemoveTrayIcon(tray);
  ShowWindow(main, SW_SHOWMINNOACTIVE);
  // Minimised with tray mode on but no icon.
  OnSizeMainWindow(main, SIZE_MINIMIZED, 0, 0);
  EXPECT_TRUE(IsWindowVisible(main));  // nothing could bring it back
  ASSERT_TRUE(AddTrayIcon(tray));
  // With the icon present, the same size message hides the window.
  OnSizeMainWindow(main, SIZE_MINIMIZED, 0, 0);
  EXPECT_FALSE(IsWindowVisible(main));
  RemoveTrayIcon(tray);
  bSystemTray = 0;
  DestroyWindow(main);
  DestroyWindow(tray);
}

TEST(MainWindow, ListKeepsItsSortOrderAfterTheSettingsDialogs) {
  // Prices 5, 30 and 12, so the descending price sort gives BBB, CCC, AAA, unlike the symbol order
  // the list loads in.
  const std::vector<TestStock> stocks = {{"AAA", "", 5, 0, 0, 0, 0, 0, 0, 0, "", true},
                                         {"BBB", "", 30, 0, 0, 0, 0, 0, 0, 0, "", true},
                                         {"CCC", "", 12, 0, 0, 0, 0, 0, 0, 0, "", true}};
  struct Case {
    void (*command)(HWND);
    const char* caption;
  } cases[] = {{OnDataSettingsCommand, "Data Preferences"}, {OnColumnsCommand, "Display Settings"}};
  for (const Case& c : cases) {
    FillQuoteList("resort", "0,1", stocks);  // reloaded: in symbol order
    nSortColumn = 1;                          // by price, descending
    nSortDirection = 1;
    // The comma makes the lambda return INT_PTR 0 after the command, as RunModal needs a result.
    RunModal([&] { return c.command(GetParent(hListView)), (INT_PTR)0; }, {{c.caption, [](HWND d) { Press(d, IDOK); }}});
    std::vector<std::string> order;
    for (int i = 0; i < ListRows(); ++i) order.push_back(CellText(i, 0));
    // After OK the list must still hold the descending price order set before the dialog.
    EXPECT_EQ(order, (std::vector<std::string>{"BBB", "CCC", "AAA"})) << c.caption;
    // Closed before the next case fills the list again.
    oDatabase.Close();
  }
  // Sort state reset for later tests.
  nSortColumn = nSortDirection = 0;
}
