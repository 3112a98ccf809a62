/*
 * Creates and runs two child-window link classes, and builds and opens web addresses. CreateLink
 * gives each window a zeroed local block holding its own copy of the address, kept in extra bytes
 * 0. LinkProc serves both classes: it captures the mouse on a press, opens the address through
 * Hyper_OnLButtonUp on release and frees the block on WM_DESTROY, while only the text class
 * paints. Addresses are built from a host slot's prefix by FormatAddress; OpenUrl tries the shell
 * first and otherwise runs the ".htm" command built by BuildBrowserCommand. Hyper_RegisterClasses
 * must have run before either create function can make a window.
 */
#include "app/links.h"

#include <commctrl.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>

#include "app/handles.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/text.h"
#include "quotes/hosts.h"
#include "quotes/sources.h"
#include "store/stocks.h"

namespace {

const char kHyperClass[] = "THyper";
const char kLayerClass[] = "THyperLayer";
// 264 bytes: HYPER_URL_MAX 263 plus the terminator, or HYPER_LAYER_URL_MAX 259 plus the terminator
// and the four zeros reserved for a layer.
const SIZE_T kBlockSize = 264;
// Caption characters painted; the buffer adds one for the terminator, so a longer caption is cut
// at 260.
const int kCaptionMax = 260;
// Size of the symbol buffers of the page functions; the chart symbol adds three bytes for its
// "ca:" prefix.
const size_t kSymbolSize = 500;

// The child window with its own copy of the address in a local block at extra bytes 0. An address
// that does not fit is not kept at all: a cut one would open some other page.
HWND CreateLink(const char* cls, HWND parent, const char* caption, const char* url, size_t maxLen, int x, int y,
                int width, int height) {
  // The child takes its parent's instance; without a parent the program's hInst is used.
  HINSTANCE instance = parent ? (HINSTANCE)GetWindowLongPtrA(parent, GWLP_HINSTANCE) : hInst;
  HWND hwnd = CreateWindowExA(0, cls, caption, WS_CHILD | WS_VISIBLE, x, y, width, height, parent, NULL, instance,
                              NULL);
  // A failed window or a NULL url returns at once; extra bytes 0 then stay zero, so a click opens
  // nothing.
  if (!hwnd || !url) return hwnd;
  size_t len = strlen(url);
  // A length equal to maxLen still fits: 263 characters plus the terminator fill the 264-byte
  // block exactly.
  if (len > maxLen) {
    WriteLog("Hyper_Create: address of %u characters does not fit, not kept", (unsigned)len);
    return hwnd;
  }
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, kBlockSize);
  if (!block) return hwnd;
  char* text = (char*)LocalLock(block);
  if (!text) {
    MessageBoxA(parent, "Failed in LocalLock", "Error", MB_OK);
    LocalFree(block);
    return hwnd;
  }
  memcpy(text, url, len);  // the zeroed block keeps the terminator and the layer's zero tail
  // From here the window owns the block and LinkProc frees it on WM_DESTROY; it stays unlocked
  // between uses and is locked again on each click.
  SetWindowLongPtrA(hwnd, 0, (LONG_PTR)block);
  LocalUnlock(block);
  return hwnd;
}

// paints is false for the layer, whose WM_PAINT goes to DefWindowProcA, so a layer draws nothing
// of its own.
LRESULT LinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool paints) {
  switch (msg) {
    // The capture keeps the release coming to this window even when the mouse has left it, and the
    // repaint shows the pressed colour.
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      InvalidateRect(hwnd, NULL, TRUE);
      return 0;
    case WM_LBUTTONUP:
      Hyper_OnLButtonUp(hwnd);
      return 0;
    case WM_DESTROY: {
      HLOCAL block = (HLOCAL)GetWindowLongPtrA(hwnd, 0);
      // Extra bytes 0 are cleared before the free, so no later message finds a freed handle there.
      SetWindowLongPtrA(hwnd, 0, 0);
      if (block) LocalFree(block);
      return 0;
    }
    case WM_PAINT:
      if (!paints) break;
      Hyper_OnPaint(hwnd);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

BOOL RegisterLinkClass(HINSTANCE instance, const char* name, WNDPROC proc, HCURSOR cursor, HBRUSH background) {
  WNDCLASSA wc;
  memset(&wc, 0, sizeof wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  // One LONG_PTR of extra bytes: slot 0 holds the address block.
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClassA(&wc) != 0;
}

bool StartsWithNoCase(const char* text, const char* prefix) { return _strnicmp(text, prefix, strlen(prefix)) == 0; }

// out = fmt with the host's "http://host[:port]" and one text; FALSE (out "") when it does not fit.
BOOL FormatAddress(char* out, size_t size, const char* fmt, int host, const char* text) {
  // The first %s of fmt takes the host prefix and the second the text: "%s%s" with path "/" gives
  // the prefix followed by "/".
  int n = snprintf(out, size, fmt, SourceUrlPrefix[host], text);
  // A negative n, or an n of size or more, means the address was cut; a cut address is not handed
  // out.
  if (n >= 0 && (size_t)n < size) return TRUE;
  if (size) out[0] = '\0';
  return FALSE;
}

}  // namespace

BOOL Hyper_RegisterClasses(HINSTANCE hInstance, int cursorId) {
  HCURSOR cursor = LoadCursorA(hInstance, MAKEINTRESOURCEA(cursorId));
  // Both classes share the cursor; the layer gets no background brush, so nothing is erased under
  // it.
  BOOL text = RegisterLinkClass(hInstance, kHyperClass, Hyper_WndProc, cursor, GetSysColorBrush(COLOR_BTNFACE));
  BOOL layer = RegisterLinkClass(hInstance, kLayerClass, HyperLayer_WndProc, cursor, NULL);
  // TRUE only when both classes registered.
  return text && layer;
}

void Hyper_UnregisterClass(HINSTANCE hInstance) {
  UnregisterClassA(kHyperClass, hInstance);
  UnregisterClassA(kLayerClass, hInstance);
}

HWND Hyper_Create(HWND parent, const char* text, const char* url, int x, int y, int width, int height) {
  return CreateLink(kHyperClass, parent, text, url, HYPER_URL_MAX, x, y, width, height);
}

HWND Hyper_CreateLayer(HWND parent, const char* text, const char* url, int x, int y, int width, int height) {
  // The text is ignored: a layer has no caption, and its addresses are limited to 259 characters.
  return CreateLink(kLayerClass, parent, NULL, url, HYPER_LAYER_URL_MAX, x, y, width, height);
}

LRESULT CALLBACK Hyper_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return LinkProc(hwnd, msg, wParam, lParam, true);
}

LRESULT CALLBACK HyperLayer_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return LinkProc(hwnd, msg, wParam, lParam, false);
}

void Hyper_OnLButtonUp(HWND hwnd) {
  ReleaseCapture();
  InvalidateRect(hwnd, NULL, TRUE);
  HLOCAL block = (HLOCAL)GetWindowLongPtrA(hwnd, 0);
  if (!block) return;
  const char* url = (const char*)LocalLock(block);
  // On a lock failure nothing opens and the block stays with the window.
  if (!url) {
    MessageBoxA(NULL, "Hyper_OnLButtonUp: Failed in LocalLock", "Error", MB_OK);
    return;
  }
  // A press released outside the control opens nothing.
  POINT pt;
  GetCursorPos(&pt);
  if (WindowFromPoint(pt) == hwnd) ShellExecuteA(hwnd, "open", url, NULL, NULL, SW_SHOWNORMAL);
  LocalUnlock(block);
}

void Hyper_OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  char caption[kCaptionMax + 1] = "";
  int len = GetWindowTextA(hwnd, caption, sizeof caption);
  // A 9-point font at the device's vertical resolution: at 96 pixels per inch MulDiv(-9, 96, 72)
  // is -12, a 12-pixel character height; it is made and deleted on every paint.
  HFONT font = CreateFontA(MulDiv(-9, GetDeviceCaps(hdc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           VARIABLE_PITCH | FF_SWISS, "Helv");
  HGDIOBJ old = SelectObject(hdc, font);
  // Red while the button is held on it, blue otherwise.
  SetTextColor(hdc, GetCapture() ? RGB(255, 0, 0) : RGB(0, 0, 255));
  SetBkMode(hdc, TRANSPARENT);
  RECT rc;
  GetClientRect(hwnd, &rc);
  // Drawn from the top left and clipped to the client area; an empty or failed GetWindowTextA
  // draws nothing.
  ExtTextOutA(hdc, rc.left, rc.top, ETO_CLIPPED, &rc, caption, (UINT)(len > 0 ? len : 0), NULL);
  SelectObject(hdc, old);
  DeleteObject(font);
  EndPaint(hwnd, &ps);
}

BOOL IsSafeWebAddress(const char* url) {
  if (!url || !(StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"))) return FALSE;
  for (const unsigned char* p = (const unsigned char*)url; *p; ++p)
    if (*p < 0x20 || *p == 0x7F || *p == '"') return FALSE;
  return TRUE;
}

BOOL BuildBrowserCommand(char* out, size_t size, const char* command, const char* url) {
  if (!out || size == 0) return FALSE;
  out[0] = '\0';
  // The address goes into the command line in quotes, so it must not hold one itself.
  if (!command || !url || strchr(url, '"')) return FALSE;
  // The quoted placeholder is looked for first so its quotes are cut with it: for prog.exe "%1"
  // keep is 9, giving prog.exe  "url" with two spaces. Without any placeholder the whole command
  // is kept.
  const char* cut = strstr(command, "\"%1\"");
  if (!cut) cut = strstr(command, "%1");
  size_t keep = cut ? (size_t)(cut - command) : strlen(command);
  if (strspn(command, " \t") >= keep) return FALSE;  // no program to run
  int n = snprintf(out, size, "%.*s \"%s\"", (int)keep, command, url);
  if (n >= 0 && (size_t)n < size) return TRUE;
  out[0] = '\0';
  return FALSE;
}

void OpenUrl(HWND hwnd, const char* url) {
  if (!hwnd || !url) return;
  // ShellExecuteA results above 32 mean success; anything else falls through to the registry.
  if ((INT_PTR)ShellExecuteA(hwnd, "open", url, NULL, NULL, SW_SHOWNORMAL) > 32) return;
  char fileClass[MAX_PATH];
  // The file class registered for ".htm" leads to its shell\open\command key; an empty or missing
  // class ends here.
  if (!RegGetString(NULL, fileClass, sizeof fileClass, "", HKEY_CLASSES_ROOT, ".htm") || !fileClass[0]) return;
  WriteLog("%s", fileClass);
  char key[MAX_PATH + 32];
  snprintf(key, sizeof key, "%s\\shell\\open\\command", fileClass);
  char command[MAX_PATH];
  if (!RegGetString(NULL, command, sizeof command, "", HKEY_CLASSES_ROOT, key)) return;
  WriteLog("%s", command);
  char line[BROWSER_COMMAND_SIZE];
  if (!BuildBrowserCommand(line, sizeof line, command, url)) {
    WriteLog("OpenUrl: address refused for the browser command: %.300s", url);
    return;
  }
  WinExec(line, SW_SHOWNORMAL);
}

BOOL MakerPageUrl(char* out, size_t size, const char* path) {
  return FormatAddress(out, size, "%s%s", HOST_MAKER, path);
}

void OpenHostPage(HWND hwnd, int host, const char* path) {
  char url[WEB_ADDRESS_SIZE];
  if (FormatAddress(url, sizeof url, "%s%s", host, path)) OpenUrl(hwnd, url);
}

BOOL SymbolPageUrl(char* out, size_t size, const char* symbol, int chart, int source) {
  if (!symbol) symbol = "";
  // Any symbol starting with '$' opens the market overview, whatever chart and source are.
  if (symbol[0] == '$') return FormatAddress(out, size, "%s%s", HOST_MARKETS, "/markets/us_markets.html");
  if (chart) {
    // A Toronto symbol becomes the chart service's Canadian symbol: ABC.TO is ca:ABC.
    char plain[kSymbolSize], chartSymbol[kSymbolSize + 3];
    CopyCut(plain, sizeof plain, symbol);
    // Everything from the match on is cut off before "ca:" is put in front.
    char* suffix = StrStrNoCase(plain, ".to");
    if (suffix) {
      *suffix = '\0';
      snprintf(chartSymbol, sizeof chartSymbol, "ca:%s", plain);
    } else {
      CopyCut(chartSymbol, sizeof chartSymbol, plain);
    }
    return FormatAddress(out, size, "%s/quickchart/quickchart.asp?symb=%s", HOST_CHART, chartSymbol);
  }
  switch (source) {
    case SRC_YAHOO:
      return FormatAddress(out, size, "%s/quotes/%s/view/dv", HOST_YAHOO, symbol);
    case SRC_UK_YAHOO:
      return FormatAddress(out, size, "%s/q?s=%s&d=5d", HOST_UK_LIST, symbol);
    case SRC_PC_QUOTE:
      return FormatAddress(out, size, "%s/stocks/detailquote.php?ticker=%s", HOST_DETAIL_PAGE, symbol);
    // Any other source opens the maker's home page.
    default:
      return MakerPageUrl(out, size, "/");
  }
}

void ViewSymbolAtSource(HWND hwnd, int chart) {
  if (!hListView) return;
  LVHITTESTINFO hit;
  memset(&hit, 0, sizeof hit);
  GetCursorPos(&hit.pt);
  ScreenToClient(hListView, &hit.pt);
  // The row under the cursor (LVM_HITTEST gives -1 when there is none) is turned into a stock
  // rowid, and ViewStockAtSource looks its row up again.
  ViewStockAtSource(hwnd, ListRowStock(hListView, (int)SendMessageA(hListView, LVM_HITTEST, 0, (LPARAM)&hit)), chart);
}

void ViewStockAtSource(HWND hwnd, long long rowid, int chart) {
  // The row is found again by rowid, as the list may have changed since the stock was taken; -1
  // means it is gone and nothing opens.
  int row = hListView ? FindStockRow(hListView, rowid) : -1;
  if (row < 0) return;
  char symbol[kSymbolSize] = "";
  ListRowSymbol(hListView, row, symbol, sizeof symbol);
  if (!hwnd) return;
  char url[WEB_ADDRESS_SIZE];
  // nQuoteSource chooses the page builder of SymbolPageUrl.
  if (!SymbolPageUrl(url, sizeof url, symbol, chart, nQuoteSource)) {
    WriteLog("ViewSymbolAtSource: address for %.100s does not fit", symbol);
    return;
  }
  OpenUrl(hwnd, url);
}
