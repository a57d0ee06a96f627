/*
 * Passes the summary style and the caller's environment to the base collection view controller.
 */
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"

namespace qv::dazu {

QVHSummaryDataViewCtl::QVHSummaryDataViewCtl(Environment environment)
    : QVHCollectionViewCtl(QVHCollectionStyle::summary, std::move(environment)) {}

QVHSummaryDataViewCtl::~QVHSummaryDataViewCtl() = default;

} // namespace qv::dazu
