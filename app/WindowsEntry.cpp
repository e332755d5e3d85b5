// The process entry of a Windows GUI program. Windows hands the program its command line as one
// wide string; main expects argc and argv in 8-bit text, so each argument is split out and
// converted to the ANSI code page, the form the C runtime would have given a console program.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

int main(int argc, char *argv[]);

namespace {
std::string toAnsiCodePage(const wchar_t *wide)
{
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<size_t>(size) - 1); // the terminating zero was counted
    return text;
}
} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    LPWSTR *wideArguments = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!wideArguments)
        return -1;

    std::vector<std::string> arguments;
    arguments.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(toAnsiCodePage(wideArguments[i]));
    LocalFree(wideArguments);

    // argv must stay valid for the whole run: Qt keeps pointers into it.
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    return main(argc, argv.data());
}
