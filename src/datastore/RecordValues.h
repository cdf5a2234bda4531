#pragma once

#include "CatalogResult.h"

#include <QVariant>

#include <initializer_list>

// The conversions a record applies to a value of any type it is given: a
// flag, a number, a text of digits or a database field's value. A fraction
// rounds to the nearest whole number, halves to even; True is -1.
namespace RecordValues {

// Numbers of the conversion failures, as the program has always logged them.
namespace ErrorNumber {
constexpr qint32 Overflow = 6;
constexpr qint32 TypeMismatch = 13;
constexpr qint32 InvalidUseOfNull = 94;
} // namespace ErrorNumber

// Fails on a Null, on a text that is no number and on a number out of range.
CatalogResult<qint16> ToInt16(const QVariant &value);
CatalogResult<qint32> ToInt32(const QVariant &value);

// Converts value into target; a failure leaves target as it was.
CatalogResult<void> Assign(qint16 &target, const QVariant &value);
CatalogResult<void> Assign(qint32 &target, const QVariant &value);

// For the readers of stored rows: a Null leaves target as it is, the value
// of a new record, since a converted database or a row written by another
// tool may hold Null in any column.
CatalogResult<void> AssignUnlessNull(qint16 &target, const QVariant &value);
CatalogResult<void> AssignUnlessNull(qint32 &target, const QVariant &value);

// The first failure of several conversions, or success.
CatalogResult<void> FirstFailure(std::initializer_list<CatalogResult<void>> conversions);

} // namespace RecordValues
