#pragma once
// "Edit profile": the about text, board, founding year, address and contact
// of the institute's public profile. A successful save answers the profile
// the service returned; any other way out answers nothing.

#include "core/json_fwd.h"
#include "models/profile.h"
#include "state/busy_keys.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/navigation.h"

class QScrollArea;
class QVBoxLayout;

namespace ilv {

class Button;
class ErrorSlot;
class Switch;

class ProfileEditPage : public ResultPage<InstituteProfile> {
    Q_OBJECT
public:
    explicit ProfileEditPage(InstituteProfile profile, QWidget *parent = nullptr);

    bool isSaving() const { return !saving_.isEmpty(); }
    QString error() const { return error_; }
    // The text of a field trimmed of white space at both ends.
    QString v(const QString &key) const { return c_.v(key); }
    // The request body: the text fields trimmed, then "showContact".
    json::object requestBody() const;
    // One request while none runs, whichever way it is asked for.
    void save();

private:
    void _redraw();

    InstituteProfile profile_;
    form::Holders c_;
    // The text fields in their order: request key and the member they edit.
    QList<std::pair<QString, QString InstituteProfile::*>> texts_;
    bool showContact_;
    BusyKeys saving_;
    QString error_;

    QScrollArea *scroll_;
    ErrorSlot *errorSlot_;
    Switch *switch_;
    Button *save_;
};

} // namespace ilv
