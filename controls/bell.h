#pragma once

#include <QObject>

// The desktop's bell, for input that the window refuses; it says when it rang.
class Bell : public QObject {
    Q_OBJECT

public:
    explicit Bell(QObject *parent);

    void ring();

signals:
    void rang();
};
