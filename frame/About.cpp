/*
 * Shows the product window at start-up and runs the start-up checks as that window closes. The
 * constructor reads the setup and report setup records into the shared context, and runChecks
 * later decides from those records and from StartUp, which has to be set before the window closes.
 * The timer, a click and a loss of focus all end in close(), and closeEvent lets the checks run
 * once however many of them arrive. Deleting the window without closing it skips the checks,
 * because the destructor does no more than close the files.
 */
#include "frame/About.h"

#include "data/Context.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "frame/FrameRules.h"
#include "frame/signon/OperatorWindows.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "data/rules/Recurring.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace frame {

void checkSetup(data::Context& ctx)
{
    // The read comes first because setupIncomplete judges what it leaves in ctx.SET. StartUp is
    // never cleared here, so a caller resets it when an old value could linger.
    if (data::readSetUp(ctx) && setupIncomplete(ctx.SET))
        data::GLO().StartUp = 1;
}

bool recurringInvoicesDue(data::Context& ctx)
{
    return rules::anyRebillDue(ctx, ctx.world().today());
}

namespace {

class AboutWindow : public QWidget {
public:
    explicit AboutWindow(data::Context& ctx) : ctx_(ctx)
    {
        setObjectName("Win:About");
        setWindowTitle(QStringLiteral("About Corvanta"));
        auto* box = new QVBoxLayout(this);
        auto* product = new QLabel(QStringLiteral("Corvanta"), this);
        product->setObjectName("PRODUCT");
        QFont f = product->font();
        f.setPointSize(f.pointSize() * 2);
        f.setBold(true);
        product->setFont(f);
        auto* version = new QLabel(QStringLiteral("VS 3.2"), this);
        version->setObjectName("VERSION");
        line1_ = new QLineEdit(this);
        line1_->setObjectName("LINE1");
        line2_ = new QLineEdit(this);
        line2_->setObjectName("LINE2");
        for (QLineEdit* e : {line1_, line2_}) {
            e->setReadOnly(true);
            e->setMaxLength(60);
            e->setFocusPolicy(Qt::NoFocus);
            e->setFrame(false);
            // Clicks pass through the two lines to the window below, so a click on the company
            // name closes it too.
            e->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        box->addWidget(product);
        box->addWidget(version);
        box->addWidget(line1_);
        box->addWidget(line2_);

        data::Library::get().errors()->setProcedureName(QStringLiteral("Win:About"));
        ctx_.GlobalRequest = 0;
        ctx_.GlobalResponse = 0;
        ctx_.Relate.Invoice.open();
        ctx_.Relate.SetRep.open();
        ctx_.Relate.SetUp.open();
        // The key is filled in before the fetch. When record 1 is not found, both lines stay
        // blank.
        ctx_.SET.RECORDNO = 1;
        if (ctx_.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key) == files::Level::Benign) {
            line1_->setText(ctx_.SET.COMPANYNAME.qstr());
            line2_->setText(ctx_.SET.FIRSTNAME.qstr() + u' ' + ctx_.SET.LASTNAME.qstr());
        }
        // runChecks reads this record at closing, so a failed fetch puts a fresh one in place of
        // whatever the buffer held.
        ctx_.SER.RECORDNO = 1;
        if (ctx_.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key) != files::Level::Benign)
            ctx_.SER = data::SetRep{};

        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &QWidget::close);
        timer->start(10000);
        setMinimumSize(360, 200);
    }

    ~AboutWindow() override
    {
        // Balances the three opens in the constructor.
        ctx_.Relate.Invoice.close();
        ctx_.Relate.SetRep.close();
        ctx_.Relate.SetUp.close();
    }

protected:
    void mousePressEvent(QMouseEvent*) override { close(); }

    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        // Inside the frame the window's own frame tells when another window took the focus.
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        // showEvent can run more than once; watching_ keeps it to one connection.
        if (sub && !watching_) {
            watching_ = true;
            connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates is) {
                // The close is queued so that it runs after this signal has been delivered.
                if ((was & Qt::WindowActive) && !(is & Qt::WindowActive))
                    QTimer::singleShot(0, this, &QWidget::close);
            });
        }
    }

    bool event(QEvent* e) override
    {
        // A deactivation counts only after an activation, so a window that never had the focus
        // stays open.
        if (e->type() == QEvent::WindowActivate)
            active_ = true;
        else if (e->type() == QEvent::WindowDeactivate && active_)
            QTimer::singleShot(0, this, &QWidget::close);
        return QWidget::event(e);
    }

    void closeEvent(QCloseEvent* e) override
    {
        QWidget::closeEvent(e);
        if (checked_)
            return;
        // Set before the checks run, because their messages can take the focus and bring another
        // close in here.
        checked_ = true;
        runChecks();
    }

private:
    void runChecks()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        errors::ErrorManager& errs = *data::Library::get().errors();
        data::Globals& g = data::GLO();
        // With StartUp at 1 the recurring invoices are not asked about, even when the setup form
        // is not registered.
        if (g.StartUp == 1) {
            if (!rt.hasProcedure(QStringLiteral("Upd:SetUp")))
                return;
            g.StartUp = 0;
            errs.show(QStringLiteral("Please take a moment to fill out the Setup Form.  This information is needed "
                                     "to properly run Corvanta"),
                      errors::caption::ExcuseMe);
            rt.start(QStringLiteral("Upd:SetUp"));
            return;
        }
        if (!ctx_.SER.REBILLEXACT || !rt.hasProcedure(QStringLiteral("Win:RecurringInvoice")))
            return;
        if (!recurringInvoicesDue(ctx_))
            return;
        // Both wordings lead to the same procedure; EMAILINVOICE changes only the question.
        const QString question =
            ctx_.SER.EMAILINVOICE ? QStringLiteral("You have recurring Invoices due.  Do you wish to Email them now?")
                                  : QStringLiteral("You have recurring Invoices due.  Do you wish to Print them now?");
        if (errs.askYes(question, errors::caption::ExcuseMe, errors::No))
            rt.start(QStringLiteral("Win:RecurringInvoice"));
    }

    data::Context& ctx_;
    QLineEdit* line1_;
    QLineEdit* line2_;
    bool active_ = false;
    bool watching_ = false;
    bool checked_ = false;
};

} // namespace

void registerProcedures(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Win:About"), Win::About);
    signon::registerOperatorLists(rt);
}

} // namespace frame

namespace Win {

QWidget* About(platform::ThreadContext& ctx, const platform::Parameters&)
{
    // The window keeps a reference to the context until its destructor, so the context must
    // outlive it.
    return new frame::AboutWindow(data::dataContext(ctx));
}

} // namespace Win
