/*
 * Shows a stock item's picture in a window that can be enlarged. The window resolves the file's
 * path, hands it to a label that keeps the loaded picture and refits it on each resize, and has a
 * grip that is moved back into the corner at the same time.
 */
#include "shared/documents/PictureViewer.h"

#include "data/Context.h"
#include "platform/world/World.h"
#include "shared/dialogs/SmallWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace documents {

GripControl::GripControl(QWidget* parent) : QSizeGrip(parent)
{
    setObjectName("GrabCorner");
    setFixedSize(Size, Size);
}

void GripControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    // Each line runs from the bottom edge to the right edge, d pixels from the corner.
    auto line = [&](int d, const QColor& c) {
        p.setPen(c);
        // In the 20 pixel grip, d = 13 draws from (7, 19) to (19, 7).
        p.drawLine(w - d, h - 1, w - 1, h - d);
    };
    for (int d : Light)
        line(d, palette().color(QPalette::Base)); // the window colour
    for (int d : Dark)
        line(d, palette().color(QPalette::Dark));
}

namespace {

// The picture, scaled into its control as the window grows.
class PictureLabel : public QLabel {
public:
    PictureLabel(const QString& file, QWidget* parent) : QLabel(parent)
    {
        setObjectName("Image");
        setAlignment(Qt::AlignCenter);
        setMinimumSize(1, 1);
        // Ignoring the size hint keeps the scaled pixmap from setting the label's size, which
        // would stop the window from shrinking again after it was enlarged.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        if (!file.isEmpty())
            picture_.load(file);
        rescale();
    }
    const QPixmap& picture() const { return picture_; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        rescale();
    }

private:
    void rescale()
    {
        if (picture_.isNull()) {
            clear();
            return;
        }
        // Scaled from the loaded picture each time, so repeated resizing does not add up losses. A
        // 400 by 200 picture in a 200 by 200 label becomes 200 by 100.
        setPixmap(picture_.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap picture_;
};

class ViewerWindow : public dialogs::SmallWindow {
public:
    ViewerWindow(data::Context& ctx, const QString& file)
        : dialogs::SmallWindow(ctx, QStringLiteral("Win:ViewLargerImage"), QString())
    {
        readSetUp();
        openFile(ctx.Access.Stock);
        setWindowTitle(file);
        QString path = file;
        // An empty name stays empty, so the label loads nothing instead of trying the working
        // folder itself.
        if (!path.isEmpty() && QFileInfo(path).isRelative())
            path = ctx.world().workPath(path);
        auto* image = new PictureLabel(path, this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(image, 1);
        layout->addLayout(buttonRow(QStringLiteral("Close"), QString(), false));
        // buttonRow names its first button "OK", so the new name can only be set after that call.
        okButton()->setObjectName("Close");

        // 185 by 185 dialog units: a quarter of the average character wide, an eighth of its height high.
        const QFontMetrics fm(font());
        // Multiplied before dividing to keep the fraction: an average width of 6 gives 6 * 185 / 4
        // = 277, while 6 / 4 first would give 185.
        const QSize opening(fm.averageCharWidth() * 185 / 4, fm.height() * 185 / 8);
        resize(opening);
        setMinimumSize(opening);
        grip_.Init(this);
    }
    ~ViewerWindow() override { grip_.Kill(); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        dialogs::SmallWindow::resizeEvent(e);
        grip_.TakeResize();
    }

private:
    GrabCornerClass grip_;
};

} // namespace

void GrabCornerClass::Init(QWidget* window)
{
    W = window;
    // The window is the grip's parent and deletes it, which is why Kill has nothing to do.
    FEQ = new GripControl(window);
    TakeResize();
    FEQ->show();
}

void GrabCornerClass::TakeResize()
{
    // A resize can arrive before Init has set the window and its grip.
    if (!W || !FEQ)
        return;
    FEQ->move(W->width() - GripControl::Size, W->height() - GripControl::Size);
    // Keeps the grip above the widgets the layout places in the same corner.
    FEQ->raise();
    FEQ->update();
}

} // namespace documents

namespace Win {

QWidget* ViewLargerImage(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    return new documents::ViewerWindow(ctx, ctx.STO.ItemPicture.qstr());
}

} // namespace Win
