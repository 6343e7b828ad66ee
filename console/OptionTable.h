#pragma once
// vrnlc's options, each with what the usage says of it: the one list the command line is
// read by and the usage is made from, so that the two cannot disagree.

namespace vrnl::console {

enum class Opt {
    InPlace,
    Ext,
    CopyEmpty,
    CopyHashed,
    Settings,
    Recursive,
    Mask,
    Refresh,
    AddNew,
    Stats,
    Check,
    DryRun,
    NoKeep,
    Force,
    Quiet,
    Verbose,
    Help,
    Version,
};

// The parts of the usage the options are listed in, in its order.
enum class OptionGroup { Where, WhichLines, WhichFiles, WhatIsLeft, How };

struct OptionEntry {
    wchar_t shortName;  // 0: none
    const wchar_t* longName;
    Opt id;
    const wchar_t* value;  // the value's name in the usage ("РАСШ"); nullptr: it takes none
    // Whether it says something about files, and so has no place beside "-".
    bool aboutFiles;
    OptionGroup group;
    // What the usage says of it, its lines parted by "\n"; "{mask}" stands for the
    // default mask.
    const wchar_t* help;
};

inline constexpr OptionEntry kOptions[] = {
    {L'i', L"in-place", Opt::InPlace, nullptr, true, OptionGroup::Where, L"в сам файл (так по умолчанию)"},
    {L'x', L"ext", Opt::Ext, L"РАСШ", true, OptionGroup::Where,
     L"в файл ИМЯ.РАСШ рядом с файлом; РАСШ без точки,\nдо трёх знаков; -x \"\" пишет в файл ИМЯ без расширения"},
    {0, L"copy-empty", Opt::CopyEmpty, nullptr, false, OptionGroup::WhichLines, L"и пустые строки"},
    {0, L"copy-hashed", Opt::CopyHashed, nullptr, false, OptionGroup::WhichLines, L"и строки, начинающиеся с «#»"},
    {0, L"settings", Opt::Settings, nullptr, false, OptionGroup::WhichLines,
     L"как задано в настройках окна Varnel (vrnl.dat);\nпараметры, данные рядом, важнее"},
    {L'r', L"recursive", Opt::Recursive, nullptr, true, OptionGroup::WhichFiles,
     L"и файлы вложенных папок названных папок"},
    {L'm', L"mask", Opt::Mask, L"МАСКИ", true, OptionGroup::WhichFiles,
     L"файлы папок: шаблоны через «;»\n(по умолчанию {mask})"},
    {0, L"refresh", Opt::Refresh, L"НОВЫЕ", true, OptionGroup::WhichFiles,
     L"обновить продублированные файлы по новым оригиналам:\nНОВЫЕ — папка новых оригиналов или, для одного\n"
     L"ПУТИ, сам новый оригинал; с -x РАСШ обновляются\nфайлы ИМЯ.РАСШ по оригиналам ИМЯ из маски"},
    {0, L"add-new", Opt::AddNew, nullptr, true, OptionGroup::WhichFiles,
     L"с --refresh: и новые оригиналы, у которых ещё нет\nперевода, продублировать в папку переводов"},
    {0, L"stats", Opt::Stats, nullptr, true, OptionGroup::WhatIsLeft,
     L"сколько в продублированных файлах пар, сколько\nпереведено, не переведено и помечено «#|»; с -v —\n"
     L"и где эти строки: ФАЙЛ:СТРОКА: текст"},
    {0, L"check", Opt::Check, nullptr, true, OptionGroup::WhatIsLeft, L"с --stats: код выхода 1, если что-то осталось"},
    {L'n', L"dry-run", Opt::DryRun, nullptr, true, OptionGroup::How, L"показать, что будет сделано, ничего не меняя"},
    {0, L"no-keep", Opt::NoKeep, nullptr, true, OptionGroup::How,
     L"не сохранять старые тексты заменённых файлов\nв Корзине"},
    {0, L"force", Opt::Force, nullptr, false, OptionGroup::How,
     L"и то, что иначе осталось бы как есть: уже\nпродублированные файлы, готовые переводы рядом,\n"
     L"файлы с одними LF и с нулевыми байтами"},
    {L'q', L"quiet", Opt::Quiet, nullptr, false, OptionGroup::How,
     L"без сообщений о ходе работы и о пропущенных файлах\n(об ошибках — всегда)"},
    {L'v', L"verbose", Opt::Verbose, nullptr, false, OptionGroup::How, L"подробно, о каждом файле"},
    {L'h', L"help", Opt::Help, nullptr, false, OptionGroup::How, L"эта справка"},
    {0, L"version", Opt::Version, nullptr, false, OptionGroup::How, L"версия программы"},
};

}  // namespace vrnl::console
