/* window_probe: looks into a running TarnWick.exe from outside, as a user or a script would.
 *   window_probe rows                       title, window state, header and every list row
 *   window_probe wait-filled N COL SECONDS  waits until the list has N rows with column COL filled, then rows
 *   window_probe command ID                 posts the menu command ID to the main window
 *   window_probe click-header POS           clicks the list header at list position POS
 *   window_probe show SW                    ShowWindow(main, SW) (6 minimises, 9 restores)
 *   window_probe press TITLE ID SECONDS     waits for the dialog box titled TITLE and presses its button ID
 *   window_probe dialog TITLE SW SECONDS    waits for the dialog box titled TITLE, ShowWindow(box, SW) unless
 *                                           SW is -1, and prints its state
 *   window_probe tray-click                 a left click on the tray icon
 *   window_probe painted N SECONDS          waits until the list holds N rows and nothing waits to be painted;
 *                                           prints the moment as seconds since 1970
 *   window_probe ping SECONDS [STOPFILE]    sends WM_NULL until SECONDS pass (or STOPFILE exists);
 *                                           prints the longest answer time
 *   window_probe reg NAME                   prints the program's registry value NAME (text or number)
 *   window_probe keys KEY...                real keystrokes (SendInput) to whatever has the focus: a key name
 *                                           (down, pgup, esc, apps, f10, ...) or characters typed out; ctrl+,
 *                                           shift+, alt+ before a key hold those down with it
 *   window_probe click|rclick AT            a real mouse click at AT: row:N (the list row's first cell),
 *                                           header:N, edge:N (a header item's right edge) or tray
 *   window_probe drag AT AT                 the left button pressed at one, moved and released at the other
 *                                           (after real input it prints "answered" once the program has
 *                                           taken it in and still answers, else "gone")
 *   window_probe clipboard                  prints the text on the clipboard
 * Rows print as "row<TAB>image<TAB>cell<TAB>cell...". Exit code 0 on success, 1 when the window is
 * missing or a wait runs out. Texts are read across processes through memory allocated in the program. */
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define TEXT_ROOM 512

static HWND mainWindow, listView;
static HANDLE process;
static char* remote; /* TEXT_ROOM bytes of text and a record, in the program's memory */

static int findWindows(void) {
  mainWindow = FindWindowA("TarnWick", NULL);
  if (!mainWindow) return 0;
  listView = GetDlgItem(mainWindow, 2013);
  return listView != NULL;
}

static int openProgram(void) {
  DWORD pid = 0;
  GetWindowThreadProcessId(mainWindow, &pid);
  if (process) return 1;
  process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return 0;
  remote = VirtualAllocEx(process, NULL, TEXT_ROOM + 256, MEM_COMMIT, PAGE_READWRITE);
  return remote != NULL;
}

/* Sends msg with a record copied into the program; the record and the text come back. */
static LRESULT sendRemote(HWND to, UINT msg, WPARAM wp, void* rec, size_t size, char** textField, char* text) {
  char* remoteRec = remote + TEXT_ROOM;
  if (textField) *textField = remote;
  WriteProcessMemory(process, remoteRec, rec, size, NULL);
  LRESULT r = SendMessageA(to, msg, wp, (LPARAM)remoteRec);
  ReadProcessMemory(process, remoteRec, rec, size, NULL);
  if (text) {
    ReadProcessMemory(process, remote, text, TEXT_ROOM, NULL);
    text[TEXT_ROOM - 1] = 0;
  }
  return r;
}

static void cellText(int row, int sub, char* out) {
  LVITEMA it;
  memset(&it, 0, sizeof it);
  it.iSubItem = sub;
  it.cchTextMax = TEXT_ROOM;
  out[0] = 0;
  sendRemote(listView, LVM_GETITEMTEXTA, row, &it, sizeof it, &it.pszText, out);
}

static int rowImage(int row) {
  LVITEMA it;
  memset(&it, 0, sizeof it);
  it.mask = LVIF_IMAGE;
  it.iItem = row;
  sendRemote(listView, LVM_GETITEMA, 0, &it, sizeof it, NULL, NULL);
  return it.iImage;
}

static int columnCount(void) {
  HWND header = (HWND)SendMessageA(listView, LVM_GETHEADER, 0, 0);
  return (int)SendMessageA(header, HDM_GETITEMCOUNT, 0, 0);
}

static void printRows(void) {
  char text[TEXT_ROOM];
  GetWindowTextA(mainWindow, text, sizeof text);
  printf("title\t%s\n", text);
  printf("state\ticonic=%d visible=%d foreground=%d shared_images=%d focused=%d\n", IsIconic(mainWindow) != 0,
         IsWindowVisible(mainWindow) != 0, GetForegroundWindow() == mainWindow,
         (GetWindowLongA(listView, GWL_STYLE) & LVS_SHAREIMAGELISTS) != 0,
         (int)SendMessageA(listView, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED));
  HWND header = (HWND)SendMessageA(listView, LVM_GETHEADER, 0, 0);
  int columns = columnCount();
  printf("header");
  for (int c = 0; c < columns; ++c) {
    HDITEMA hd;
    memset(&hd, 0, sizeof hd);
    hd.mask = HDI_FORMAT | HDI_TEXT | HDI_BITMAP;
    hd.cchTextMax = TEXT_ROOM;
    sendRemote(header, HDM_GETITEMA, c, &hd, sizeof hd, &hd.pszText, text);
    /* the arrow: 0 none, else 1 with the bitmap on the right */
    printf("\t%s|%d", text, (hd.fmt & HDF_BITMAP) && hd.hbm ? 1 : 0);
  }
  printf("\n");
  int rows = (int)SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0);
  for (int r = 0; r < rows; ++r) {
    printf("row\t%d", rowImage(r));
    for (int c = 0; c < columns; ++c) {
      cellText(r, c, text);
      printf("\t%s", text);
    }
    printf("\n");
  }
}

static int waitFilled(int want, int column, double seconds) {
  DWORD end = GetTickCount() + (DWORD)(seconds * 1000);
  char text[TEXT_ROOM];
  while ((LONG)(GetTickCount() - end) < 0) {
    if (findWindows() && openProgram()) {
      int rows = (int)SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0);
      int filled = 0;
      for (int r = 0; r < rows; ++r) {
        cellText(r, column, text);
        if (text[0]) ++filled;
      }
      if (rows >= want && filled >= want) return 1;
    }
    Sleep(200);
  }
  return 0;
}

static void clickHeader(int position) {
  HWND header = (HWND)SendMessageA(listView, LVM_GETHEADER, 0, 0);
  RECT rc;
  sendRemote(header, HDM_GETITEMRECT, position, &rc, sizeof rc, NULL, NULL);
  LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  PostMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(header, WM_LBUTTONUP, 0, at);
}

static HWND waitDialog(const char* title, double seconds) {
  DWORD end = GetTickCount() + (DWORD)(seconds * 1000);
  // Shown, not only made: a dialog box shows itself once its queue is first empty, as a normal window,
  // which would undo what is done to it before.
  HWND box;
  while (!((box = FindWindowA("#32770", title)) && IsWindowVisible(box)) && (LONG)(GetTickCount() - end) < 0)
    Sleep(100);
  return box && IsWindowVisible(box) ? box : NULL;
}

static int pressButton(const char* title, int id, double seconds) {
  HWND box = waitDialog(title, seconds);
  if (!box) return 0;
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(box, id));
  return 1;
}

static int dialogState(const char* title, int show, double seconds) {
  HWND box = waitDialog(title, seconds);
  if (!box) return 0;
  if (show >= 0) ShowWindow(box, show);
  printf("state\ticonic=%d visible=%d foreground=%d\n", IsIconic(box) != 0, IsWindowVisible(box) != 0,
         GetForegroundWindow() == box);
  return 1;
}

static double wallClock(void) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  ULONGLONG t = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  return (double)(t - 116444736000000000ULL) / 1e7;
}

static int painted(int want, double seconds) {
  DWORD end = GetTickCount() + (DWORD)(seconds * 1000);
  while ((LONG)(GetTickCount() - end) < 0) {
    if (findWindows() && IsWindowVisible(mainWindow) &&
        SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0) >= want &&
        !GetUpdateRect(mainWindow, NULL, FALSE) && !GetUpdateRect(listView, NULL, FALSE)) {
      printf("painted\t%.3f\n", wallClock());
      return 1;
    }
    Sleep(5);
  }
  return 0;
}

static int ping(double seconds, const char* stopFile) {
  DWORD end = GetTickCount() + (DWORD)(seconds * 1000);
  int count = 0;
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  double worst = 0;
  while ((LONG)(GetTickCount() - end) < 0 && IsWindow(mainWindow) &&
         (!stopFile || GetFileAttributesA(stopFile) == INVALID_FILE_ATTRIBUTES)) {
    DWORD_PTR result;
    QueryPerformanceCounter(&t0);
    SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
    QueryPerformanceCounter(&t1);
    double ms = (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)freq.QuadPart;
    if (ms > worst) worst = ms;
    ++count;
    Sleep(5);
  }
  printf("ping\tcount=%d longest_ms=%.1f\n", count, worst);
  return 1;
}

/* Real input: SendInput queues it in the window system as a keyboard and a mouse do. */
static void sendKey(WORD vk, int up) {
  INPUT in;
  memset(&in, 0, sizeof in);
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = (WORD)MapVirtualKeyA(vk, 0);
  in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) |
                  ((vk >= VK_PRIOR && vk <= VK_DELETE) || vk == VK_APPS ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &in, sizeof in);
}

static void tap(WORD vk, int shift) {
  if (shift) sendKey(VK_SHIFT, 0);
  sendKey(vk, 0);
  sendKey(vk, 1);
  if (shift) sendKey(VK_SHIFT, 1);
}

static WORD keyCode(const char* name) {
  static const struct { const char* name; WORD vk; } keys[] = {
      {"down", VK_DOWN}, {"up", VK_UP}, {"left", VK_LEFT}, {"right", VK_RIGHT}, {"home", VK_HOME}, {"end", VK_END},
      {"pgup", VK_PRIOR}, {"pgdn", VK_NEXT}, {"enter", VK_RETURN}, {"esc", VK_ESCAPE}, {"space", VK_SPACE},
      {"del", VK_DELETE}, {"ins", VK_INSERT}, {"apps", VK_APPS}, {"ctrl", VK_CONTROL}, {"shift", VK_SHIFT},
      {"alt", VK_MENU}};
  for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i)
    if (strcmp(keys[i].name, name) == 0) return keys[i].vk;
  int f = name[0] == 'f' ? atoi(name + 1) : 0;
  return f >= 1 && f <= 12 ? (WORD)(VK_F1 + f - 1) : 0;
}

/* "ctrl+shift+f10", "down", or characters typed out ("r", "XOM") */
static void sendKeys(char* spec) {
  WORD held[3];
  int n = 0;
  char* plus;
  for (; (plus = strchr(spec, '+')) != NULL && plus[1] && n < 3; spec = plus + 1) {
    *plus = 0;
    sendKey(held[n++] = keyCode(spec), 0);
  }
  if (keyCode(spec)) tap(keyCode(spec), 0);
  else for (const char* c = spec; *c; ++c) tap((WORD)(VkKeyScanA(*c) & 0xff), VkKeyScanA(*c) & 0x100);
  while (n > 0) sendKey(held[--n], 1);
}

static void mouseAt(POINT at, DWORD buttons) {
  INPUT in;
  memset(&in, 0, sizeof in);
  in.type = INPUT_MOUSE;
  /* 0..65535 over the screen, rounded up so that it lands on the pixel meant */
  in.mi.dx = (at.x * 65536 + GetSystemMetrics(SM_CXSCREEN) - 1) / GetSystemMetrics(SM_CXSCREEN);
  in.mi.dy = (at.y * 65536 + GetSystemMetrics(SM_CYSCREEN) - 1) / GetSystemMetrics(SM_CYSCREEN);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
  SendInput(1, &in, sizeof in);
  Sleep(30);
}

/* The screen point of row:N, header:N, edge:N (a header item's right edge) or tray */
static int targetPoint(const char* at, POINT* pt) {
  RECT rc = {LVIR_LABEL, 0, 0, 0};
  HWND in = (HWND)SendMessageA(listView, LVM_GETHEADER, 0, 0);
  int n = strchr(at, ':') ? atoi(strchr(at, ':') + 1) : 0;
  if (strncmp(at, "row:", 4) == 0) {
    if (!sendRemote(in = listView, LVM_GETITEMRECT, n, &rc, sizeof rc, NULL, NULL)) return 0;
  } else if (strncmp(at, "header:", 7) == 0 || strncmp(at, "edge:", 5) == 0) {
    if (!sendRemote(in, HDM_GETITEMRECT, n, &rc, sizeof rc, NULL, NULL)) return 0;
    if (at[0] == 'e') rc.left = rc.right;
  } else if (strcmp(at, "tray") == 0) { /* Wine's own tray window, where no desktop takes the icons */
    if (!(in = FindWindowA("__winex11_standalone_tray", NULL)) || !GetClientRect(in, &rc)) return 0;
    rc.right = rc.bottom; /* the first icon */
  } else {
    return 0;
  }
  pt->x = (rc.left + rc.right) / 2;
  pt->y = (rc.top + rc.bottom) / 2;
  return ClientToScreen(in, pt);
}

/* A click (right: the right button) at one point, or with to, a drag from it to there */
static int mouse(int right, const char* at, const char* to) {
  POINT from, end;
  if (!targetPoint(at, &from) || (to && !targetPoint(to, &end))) return 0;
  mouseAt(from, 0);
  mouseAt(from, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  if (to) mouseAt((POINT){(from.x + end.x) / 2, (from.y + end.y) / 2}, 0);
  mouseAt(to ? end : from, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
  return 1;
}

/* Once the program has taken in the input queued for it: does it still answer? */
static int answers(void) {
  DWORD pid = 0;
  GetWindowThreadProcessId(mainWindow, &pid);
  HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (p) WaitForInputIdle(p, 5000);
  if (p) CloseHandle(p);
  Sleep(300);
  DWORD_PTR result;
  int alive = IsWindow(mainWindow) && SendMessageTimeoutA(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
  printf("%s\n", alive ? "answered" : "gone");
  return alive;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* what = argv[1];
  if (strcmp(what, "wait-filled") == 0 && argc >= 5) {
    if (!waitFilled(atoi(argv[2]), atoi(argv[3]), atof(argv[4]))) {
      if (findWindows() && openProgram()) printRows();
      printf("timeout\n");
      return 1;
    }
    printRows();
    return 0;
  }
  if (strcmp(what, "press") == 0 && argc >= 5) return !pressButton(argv[2], atoi(argv[3]), atof(argv[4]));
  if (strcmp(what, "dialog") == 0 && argc >= 5) return !dialogState(argv[2], atoi(argv[3]), atof(argv[4]));
  if (strcmp(what, "painted") == 0 && argc >= 4) return !painted(atoi(argv[2]), atof(argv[3]));
  if (strcmp(what, "reg") == 0 && argc >= 3) {
    HKEY key;
    char value[TEXT_ROOM];
    DWORD type = 0, size = sizeof value - 1;
    memset(value, 0, sizeof value);
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Bramblecot\\Tarnwick", 0, KEY_READ, &key)) return 1;
    LONG r = RegQueryValueExA(key, argv[2], NULL, &type, (BYTE*)value, &size);
    RegCloseKey(key);
    if (r) return 1;
    if (type == REG_DWORD) printf("reg\t%lu\n", *(DWORD*)value);
    else printf("reg\t%s\n", value);
    return 0;
  }
  if (strcmp(what, "clipboard") == 0 && OpenClipboard(NULL)) {
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data ? (const char*)GlobalLock(data) : NULL;
    if (text) fputs(text, stdout);
    if (text) GlobalUnlock(data);
    CloseClipboard();
    return text == NULL;
  }
  if (strcmp(what, "tray-click") == 0) {
    HWND tray = FindWindowA("TWKClass", "TWKWindow");
    if (!tray) return 1;
    PostMessageA(tray, WM_USER + 8, 2006, WM_LBUTTONDOWN);
    return 0;
  }
  if (strcmp(what, "ping") == 0) /* the window may still be on its way */
    for (int i = 0; i < 600 && !findWindows(); ++i) Sleep(100);
  if (!findWindows()) {
    printf("no window\n");
    return 1;
  }
  if (strcmp(what, "command") == 0 && argc >= 3) return !PostMessageA(mainWindow, WM_COMMAND, atoi(argv[2]), 0);
  if (strcmp(what, "show") == 0 && argc >= 3) {
    ShowWindow(mainWindow, atoi(argv[2]));
    return 0;
  }
  if (strcmp(what, "ping") == 0 && argc >= 3) return !ping(atof(argv[2]), argc >= 4 ? argv[3] : NULL);
  if (!openProgram()) {
    printf("cannot open the program's memory\n");
    return 1;
  }
  if (strcmp(what, "rows") == 0) {
    printRows();
    return 0;
  }
  if (strcmp(what, "keys") == 0) {
    for (int i = 2; i < argc; ++i) sendKeys(argv[i]);
    return !answers();
  }
  int drag = strcmp(what, "drag") == 0, right = strcmp(what, "rclick") == 0;
  if ((drag || right || !strcmp(what, "click")) && argc >= 3 + drag) {
    if (!mouse(right, argv[2], drag ? argv[3] : NULL)) return printf("no %s\n", argv[2]), 1;
    return !answers();
  }
  if (strcmp(what, "click-header") == 0 && argc >= 3) {
    clickHeader(atoi(argv[2]));
    return 0;
  }
  return 2;
}
