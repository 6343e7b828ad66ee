/*
 * Counts what doubling would add by reading the file once, line by line, through the reader and
 * CopyRule for its unit size. SurveyFile finds the encoding from the head and picks the
 * instantiation; Count then fills the survey it is given. Each line also goes through
 * DoubledCheck, whose answer is taken after the last one.
 */
#include "core/Survey.h"

#include "core/CopyRule.h"
#include "core/MarkedText.h"
#include "platform/io/TextReader.h"

namespace vrnl {

namespace {

template <plat::CodeUnit U>
void Count(const std::wstring& path, plat::UniqueFile file, const TextKind& kind, const TOptions& options,
           Survey& survey) {
    plat::BasicTextReader<U> in(plat::IoChecking::Checked, plat::kTextBufferSize / sizeof(U), kind.order);
    in.Attach(std::move(file), kind.mark.size());
    const CopyRule<U> rule = CopyRule<U>::Of(options, kind.order);
    DoubledCheck<U> check(rule);
    // As the doubling reads: the end test after the body, so an empty text is one line.
    do {
        bool done = false;
        std::basic_string_view<U> piece = in.ReadLinePiece(done);
        check.Begin();
        check.Piece(piece);
        ++survey.lines;
        // Asked of the line's first piece only, so a line longer than the buffer still counts
        // once; its later pieces go to the check alone.
        if (rule.WantsCopy(piece)) ++survey.copies;
        while (!done) check.Piece(in.ReadLinePiece(done));
        check.End();
    } while (!in.Eof());
    // Can only be asked once the reader has reached the end of the text.
    if (!in.OnlyEndPaddingFollows()) RefuseFile(path, kDataAfterTheEnd);
    survey.alreadyDoubled = check.Doubled();
}

}  // namespace

Survey SurveyFile(const std::wstring& path, const TOptions& options) {
    plat::UniqueFile file = plat::OpenForReading(path);
    const FileHead head = ReadHead(file);
    CheckWholeUnits(path, head);
    Survey survey{head.kind->name};
    switch (head.kind->unit) {
        case 2: Count<char16_t>(path, std::move(file), *head.kind, options, survey); break;
        case 4: Count<char32_t>(path, std::move(file), *head.kind, options, survey); break;
        default: Count<char>(path, std::move(file), *head.kind, options, survey); break;
    }
    return survey;
}

}  // namespace vrnl
