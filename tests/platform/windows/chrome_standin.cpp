// Stands in for the browser in the Windows tests: a process named chrome.exe that runs
// until it is ended.
#include <windows.h>

int main() {
    Sleep(120'000);
    return 0;
}
