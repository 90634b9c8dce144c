/*
 * Creates and reads the state that copies of a handle share: a value set through one shows in the
 * others.
 */
#include "platform/ui/layout/Variable.h"

#include <utility>

namespace platform::layout {

Variable::Variable(std::string name)
    : _data(std::make_shared<Data>(Data{std::move(name)}))
{
}

const std::string& Variable::name() const
{
    return _data->name;
}

double Variable::value() const
{
    return _data->value;
}

void Variable::setValue(double value)
{
    _data->value = value;
}

} // namespace platform::layout
