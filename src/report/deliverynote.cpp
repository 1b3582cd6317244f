/*
 * Names the delivery note's data set, its template file beside the program, and the SQL that
 * selects one vazlab row by its id.
 */
#include "report/deliverynote.h"

#include "util/fileutil.h"

namespace vaha::report {

QString deliveryNoteDataSet() {
    return QStringLiteral("frxDBDataset1");
}

QString deliveryNoteTemplatePath() {
    return programDirectory() + QStringLiteral("/fr3/vaha1.fr3");
}

QStringList deliveryNoteSql(const QString& idText) {
    return {QStringLiteral("select * from vazlab"), QStringLiteral(" where id=") + idText};
}

} // namespace vaha::report
