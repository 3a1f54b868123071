/*
 * Settles runs whose marks show they were begun but not finished. settleUnfinishedRuns walks the
 * marks, asks the operator about each one still standing, then converts, restores, finishes a
 * close-out or renumbers. The mark selects the branch, and for a conversion its disappearance is
 * the proof of success. The first quit or failure ends the walk with false.
 */
#include "frame/UnfinishedRuns.h"

#include "data/Context.h"
#include "data/Library.h"
#include "data/RunMarks.h"
#include "frame/StartUpChoice.h"
#include "platform/world/Install.h"
#include "platform/world/World.h"
#include "shared/archive/Archive.h"
#include "shared/archive/FolderHold.h"
#include "shared/archive/YearEndWindows.h"
#include "data/rules/InvoiceRenumbering.h"

#include <QFileInfo>
#include <QProcess>

namespace frame {

namespace {

// The conversion is its own program: this station steps aside while it runs.
bool convertAgain(QString* why)
{
    data::Library& lib = data::Library::get();
    platform::World& world = platform::World::current();
    lib.leaveStation();
    QProcess p;
    p.setWorkingDirectory(world.workingFolder());
    p.setProcessEnvironment(world.programEnvironment());
    p.start(platform::companionProgram(QStringLiteral("convert")), {});
    const bool ran = p.waitForStarted() && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
    // Reached on failure too, since the outcome is held in ran, so the station is back before the
    // result is judged.
    lib.rejoinStation();
    if (ran && p.exitCode() == 0)
        return true;
    *why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (why->isEmpty())
        *why = p.errorString();
    return false;
}

bool renumberAgain(data::Context& ctx, QString* why)
{
    // The pass takes up the plan its mark keeps; the starting number is the plan's.
    rules::InvoiceRenumbering pass(ctx, 1);
    // A failed collect skips the loop and a failed step ends it; the one message below serves
    // both.
    bool ok = pass.collect();
    while (ok && !pass.atEnd())
        ok = bool(pass.step());
    if (!ok)
        *why = QStringLiteral("the invoices could not all be given their new numbers.");
    return ok;
}

} // namespace

bool settleUnfinishedRuns(data::Context& ctx)
{
    errors::ErrorManager& errs = *data::Library::get().errors();
    files::Connection& conn = ctx.connection();
    for (const data::RunMark& listed : data::unfinishedRuns(conn)) {
        // Finishing one may have finished another (a close-out's new numbers).
        const std::optional<data::RunMark> mark = data::unfinishedRun(conn, listed.run);
        if (!mark)
            continue;
        const bool closeOut = mark->run == QLatin1String(data::runs::CloseOut);
        std::vector<Choice> choices{{errors::Yes, QStringLiteral("&Finish it")}};
        // No is offered only here, so further down it implies a close-out whose archive existed
        // when the question was put.
        if (closeOut && QFileInfo::exists(mark->archive))
            choices.push_back({errors::No, QStringLiteral("&Restore the archive")});
        choices.push_back({errors::Cancel, QStringLiteral("&Quit")});
        const unsigned answer = startUpChoice(errs, data::unfinishedText(*mark), choices);
        // Cancel, the last choice and so the default, leaves here before anything is done about
        // this run.
        if (answer != errors::Yes && answer != errors::No)
            return false;

        QString why;
        bool done = false;
        if (mark->run == QLatin1String(data::runs::Conversion)) {
            // Exit code 0 is not enough: the mark must be gone as well. If it still stands, why is
            // empty and the message says the run did not end.
            done = convertAgain(&why) && !data::unfinishedRun(conn, mark->run);
        } else {
            // The hold lasts to the end of this block, over restore, close-out and renumbering;
            // the conversion runs without it.
            archive::FolderHold hold(conn, nullptr, QStringLiteral("the finish of an unfinished run"));
            if (!hold.takeOrShow())
                return false;
            // The mark is cleared only after restore reports Done. A run that is neither
            // conversion nor close-out falls through to renumbering.
            if (answer == errors::No)
                done = archive::restore(conn, mark->archive, true, &why) == archive::Restored::Done &&
                       data::clearRun(conn, mark->run, &why);
            else if (closeOut)
                done = archive::finishCloseOut(ctx, *mark, &why);
            else
                done = renumberAgain(ctx, &why);
        }
        if (!done) {
            errs.show(QStringLiteral("The run could not be finished: %1|The program stops; start it again to retry.")
                          .arg(why.isEmpty() ? QStringLiteral("it did not end") : why),
                      errors::caption::Whoops, errors::Icon::Hand);
            return false;
        }
        errs.show(answer == errors::No ? QStringLiteral("The data files were restored from %1.").arg(mark->archive)
                                       : QStringLiteral("The run was finished; the books are in order again."),
                  errors::caption::ExcuseMe, errors::Icon::Information);
    }
    return true;
}

} // namespace frame
