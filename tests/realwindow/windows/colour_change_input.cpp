// Linked into the program beside Trevasc.cpp, a way in for the test script: each line on standard
// input ("NAME=R,G,B ...") sets those system colours as a person picking another colour scheme
// does, and the program answers on standard output with the colours it replaced, in the same form.
// WMQUIRK(wine): Wine 8 keeps the system colours in each process once read: when another program
// sets them, a running program gets WM_SYSCOLORCHANGE but GetSysColor (and the system's controls)
// still give the old ones. So the colours are set from inside the program's own process; on
// Windows they are one for the session, and the messages that follow are the same.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const UINT kSetColours = WM_APP + 1;

struct Element {
    const char* name;
    int index;
};

const Element kElements[] = {
    {"ButtonFace", COLOR_BTNFACE},         {"ButtonText", COLOR_BTNTEXT},
    {"ButtonHilight", COLOR_BTNHIGHLIGHT}, {"ButtonLight", COLOR_3DLIGHT},
    {"ButtonShadow", COLOR_BTNSHADOW},     {"ButtonDkShadow", COLOR_3DDKSHADOW},
    {"Window", COLOR_WINDOW},              {"WindowText", COLOR_WINDOWTEXT},
    {"GrayText", COLOR_GRAYTEXT},          {"Hilight", COLOR_HIGHLIGHT},
    {"HilightText", COLOR_HIGHLIGHTTEXT},  {"Scrollbar", COLOR_SCROLLBAR},
};

// Sets the colours of one input line; returns the colours replaced, or why nothing was set.
std::string setColours(const std::string& line)
{
    std::vector<int> indices;
    std::vector<COLORREF> colours;
    std::string replaced;
    char name[32];
    unsigned r, g, b;
    int used = 0;
    for (const char* p = line.c_str(); std::sscanf(p, " %31[^=]=%u,%u,%u%n", name, &r, &g, &b, &used) == 4;
         p += used) {
        const Element* e = nullptr;
        for (const Element& candidate : kElements)
            if (std::strcmp(candidate.name, name) == 0) e = &candidate;
        if (!e || r > 255 || g > 255 || b > 255) return std::string("not a colour: ") + name;
        const COLORREF old = GetSysColor(e->index);
        replaced += (replaced.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(GetRValue(old)) +
                    "," + std::to_string(GetGValue(old)) + "," + std::to_string(GetBValue(old));
        indices.push_back(e->index);
        colours.push_back(RGB(r, g, b));
    }
    if (indices.empty()) return "no colours in: " + line;
    if (!SetSysColors(int(indices.size()), indices.data(), colours.data())) return "SetSysColors failed";
    return replaced;
}

LRESULT CALLBACK receiverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != kSetColours) return DefWindowProcW(hwnd, msg, wp, lp);
    auto* line = reinterpret_cast<std::string*>(lp);
    std::printf("%s\n", setColours(*line).c_str());
    std::fflush(stdout);
    delete line;
    return 0;
}

// Reads standard input on its own thread and hands each line to the program's thread.
DWORD WINAPI readLines(void* receiver)
{
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, stdin))
        PostMessageW(static_cast<HWND>(receiver), kSetColours, 0,
                     reinterpret_cast<LPARAM>(new std::string(buffer, std::strcspn(buffer, "\r\n"))));
    return 0;
}

// Made before main: a message-only window of the program's thread, which the reader's lines reach
// through the program's own message loop.
const bool kListening = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = receiverProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TrevascColourChange";
    RegisterClassW(&wc);
    HWND receiver = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    return receiver && CloseHandle(CreateThread(nullptr, 0, readLines, receiver, 0, nullptr));
}();

}  // namespace
