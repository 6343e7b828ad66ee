// The texts the console program shows of itself.

#include "console/Arguments.h"

#include <algorithm>

#include "console/OptionTable.h"

namespace vrnl::console {

namespace {

// What the usage says above each group of options.
const wchar_t* GroupTitle(OptionGroup group) {
    // There is no default branch, so a compiler can warn when a group is added without a title. A
    // new group must also go into the list in UsageText, or its options will not appear in the
    // help.
    switch (group) {
        case OptionGroup::Where: return L"Куда писать:";
        case OptionGroup::WhichLines:
            return L"Какие строки копировать (без этих параметров пустые строки и строки,\n"
                   L"начинающиеся с «#», копии не получают):";
        case OptionGroup::WhichFiles: return L"Какие файлы:";
        case OptionGroup::WhatIsLeft: return L"Что осталось перевести:";
        case OptionGroup::How: return L"Как работать:";
    }
    return L"";
}

// "  -x, --ext РАСШ        в файл ..." and its next lines under the help's column.
std::wstring OptionLines(const OptionEntry& o) {
    constexpr std::size_t kHelpColumn = 24;
    // The short spelling "  -x, " takes 6 columns, and 6 spaces stand in for it where there is
    // none, so the long names line up.
    std::wstring spelled = o.shortName ? std::wstring(L"  -") + o.shortName + L", " : std::wstring(6, L' ');
    spelled += std::wstring(L"--") + o.longName;
    if (o.value) spelled += std::wstring(L" ") + o.value;
    std::wstring help = o.help;
    // Done before the text is cut into lines. The 6 is the length of "{mask}", and only its first
    // occurrence is replaced.
    if (const std::size_t at = help.find(L"{mask}"); at != std::wstring::npos) help.replace(at, 6, kDefaultMask);
    std::wstring out;
    std::size_t start = 0;
    // The comparison includes the end, so an option with an empty help text still gets one line
    // with its spelling.
    for (bool first = true; start <= help.size(); first = false) {
        // Without a further line break find gives npos, the largest value, and min turns it into
        // the end of the text; start then passes the end and the loop stops.
        const std::size_t end = std::min(help.find(L'\n', start), help.size());
        const std::wstring lead = first ? spelled : L"";
        // "  -x, --ext РАСШ" is 16 characters long, so 8 spaces bring the help to column 24. A
        // spelling of 24 or more gets one space; the test comes first because the unsigned
        // subtraction would wrap around.
        out += lead + std::wstring(kHelpColumn > lead.size() ? kHelpColumn - lead.size() : 1, L' ') +
               help.substr(start, end - start) + L"\n";
        start = end + 1;
    }
    return out;
}

}  // namespace

std::wstring UsageText() {
    // At most 79 columns a line: a console of 80 wraps at the 80th.
    std::wstring text =
        L"Использование:\n"
        L"  vrnlc [ПАРАМЕТРЫ] [--] ПУТЬ...\n"
        L"  vrnlc [ПАРАМЕТРЫ] -\n"
        L"  vrnlc --refresh НОВЫЕ [ПАРАМЕТРЫ] ПУТЬ...\n"
        L"  vrnlc --stats [--check] [ПАРАМЕТРЫ] ПУТЬ...\n"
        L"\n"
        L"Дублирует строки текстовых файлов: над каждой строкой ставит её копию\n"
        L"с «#» в начале.\n"
        L"ПУТЬ — файл, папка (её файлы по маске) или шаблон с * и ? в последней части\n"
        L"пути (*.txt, text\\*.msg, d:\\mods\\?.sve). Имя, которое есть в точности\n"
        L"так, как написано, берётся как есть.\n"
        L"«-» вместо путей: текст со стандартного ввода, результат в стандартный вывод.\n"
        L"\n";
    // This list sets the order of the groups on the screen; within a group the options keep the
    // order of kOptions.
    for (const OptionGroup group : {OptionGroup::Where, OptionGroup::WhichLines, OptionGroup::WhichFiles,
                                    OptionGroup::WhatIsLeft, OptionGroup::How}) {
        text += std::wstring(GroupTitle(group)) + L"\n";
        for (const OptionEntry& o : kOptions)
            if (o.group == group) text += OptionLines(o);
    }
    // The exit codes are spelled out by hand here, so a change to what the program returns has to
    // be made in this text too.
    return text +
           L"\n"
           L"Значение параметра пишется следом (-x bak, --ext bak) или слитно (-xbak,\n"
           L"--ext=bak); значение, которое начинается с «-», — только слитно. Короткие\n"
           L"параметры без значения можно объединять (-rn). Из -i и -x, из -q и -v\n"
           L"действует последний. После «--» всё — пути; файл с именем «-» пишется .\\-\n"
           L"Ctrl+C останавливает работу; файл, который обрабатывался, остаётся как был.\n"
           L"\n"
           L"Коды выхода: 0 — всё сделано; 1 — сделано не всё (ошибка или Ctrl+C, или\n"
           L"с --check осталось что перевести); 2 — неверный вызов или нечего делать,\n"
           L"ничего не изменено.\n";
}

std::wstring VersionText() { return L"vrnlc 1.0\n"; }

// Takes the bare reason, without the program's name or a line end, and adds both along with the
// hint.
std::wstring RefusalText(const std::wstring& why) { return L"vrnlc: " + why + L"\nСправка: vrnlc --help\n"; }

}  // namespace vrnl::console
