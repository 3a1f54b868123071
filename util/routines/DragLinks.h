#pragma once

#include "platform/files/FileManager.h"
#include "platform/files/RelationManager.h"
#include "platform/files/View.h"

#include <QAbstractItemView>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QMimeData;

namespace errors {
class ErrorManager;
}
namespace lists {
class ListFrame;
}

namespace util {

// One drag source and one drop target joined by a drag identifier: a row
// dragged from the source and dropped on the target calls Drag, then Drop.
// A drop that carries another identifier is left to whoever owns it.
class DragAndDropClass : public QObject {
public:
    static const QString MimeType;
    ~DragAndDropClass() override;

    // A blank identifier is one blank; each control holds at most 16 of them.
    void Init(QAbstractItemView* source, QAbstractItemView* target, const QString& id,
              errors::ErrorManager* errors = nullptr);
    void Kill();
    void ShowBars(bool on);
    virtual void Drag() {}
    virtual void Drop() {}

    // What a drag from the source carries.
    QMimeData* mimeData() const;

    QString ID;
    QPointer<QAbstractItemView> DragControl, DropControl;
    bool SetSelected = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool carriesOurs(const QMimeData* data) const;
    QPoint pressedAt_;
    bool pressed_ = false;
};

// A many-to-many relation kept by dragging: a candidate row dropped on the
// link list adds a link record built from it (field pairs candidate -> link);
// two-way, a link row dragged back removes its link record.
class M2MClass : public QObject {
public:
    struct Side {
        files::RelationManager* RM = nullptr;
        files::FileManager* FM = nullptr;
        const files::KeyDesc* K = nullptr;
        QPointer<lists::ListFrame> B;
    };

    // A filter expression over `view` (blank: none) that leaves the joined
    // candidates out of the candidate list.
    void Init(const QString& filterExpr = {}, files::View* filterView = nullptr);
    void AddEntity(const QString& side, files::RelationManager* rm, files::FileManager& fm, const files::KeyDesc& key,
                   lists::ListFrame& browse);
    // A field of the candidate record and the link record's field it fills.
    void AddPair(const QString& left, const QString& right);
    void InitDD(bool twoWay, errors::ErrorManager* errors = nullptr);
    void PreJoin();
    void Join();
    void Separate();
    bool IsUsed();
    void Kill();
    virtual bool BeforeJoining() { return false; }
    virtual bool BeforeSeparating() { return false; }

    Side F, T;
    QString FilterExpr;
    files::View* FilterView = nullptr;
    DragAndDropClass* FwdMgr() const { return fwd_.get(); }
    DragAndDropClass* BwdMgr() const { return bwd_.get(); }

private:
    struct Pair {
        const files::FieldDesc* left;
        const files::FieldDesc* right;
        files::Value saved;
    };
    void refresh(Side& s);
    std::vector<Pair> pairs_;
    std::unique_ptr<DragAndDropClass> fwd_, bwd_;
};

} // namespace util
