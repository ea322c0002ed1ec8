#pragma once

#include <QObject>
#include <QString>

class VexilAxisAbstractLabelingAlgorithm;

// Turns a value into the text of a tick label or of the value read-out.
class VexilAbstractDataFormatter : public QObject
{
    Q_OBJECT

public:
    explicit VexilAbstractDataFormatter(QObject* parent = nullptr);

public slots:
    virtual QString format(double value) = 0;
    // labAlg supplies the precision of the current ticks; useHigherPrecision also takes the
    // formatter's own precision when that is larger.
    virtual QString format(double value, VexilAxisAbstractLabelingAlgorithm* labAlg,
                           bool useHigherPrecision = false) = 0;
};
