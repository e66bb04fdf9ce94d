// Taper delegates: the mapping between the normalised value the host sees (0 to 1) and the real value
// the plug-in uses.
#pragma once

/** Common base of every taper delegate, so that a parameter can be handed one without knowing its
    value type. */
class AAX_ITaperDelegateBase
{
public:
    virtual ~AAX_ITaperDelegateBase() = default;
};

/** Maps between normalised and real values of type T. Called on whichever host thread works on the
    owning parameter; implementations keep no state besides their bounds. */
template <typename T>
class AAX_ITaperDelegate : public AAX_ITaperDelegateBase
{
public:
    /** A new copy of this delegate, owned by the caller. */
    virtual AAX_ITaperDelegate* Clone() const = 0;

    /** The real value at normalised 1, as stored. */
    virtual T GetMaximumValue() const = 0;

    /** The real value at normalised 0, as stored. */
    virtual T GetMinimumValue() const = 0;

    /** The real value moved into the delegate's range. */
    virtual T ConstrainRealValue (T value) const = 0;

    /** The real value of a normalised value; values outside 0 to 1 are clamped. */
    virtual T NormalizedToReal (double normalizedValue) const = 0;

    /** The normalised value (0 to 1) of a real value. */
    virtual double RealToNormalized (T realValue) const = 0;
};
