// Arithmetic on scaled amounts (integers of a fixed number of decimals)
// shared by the services' files.
#ifndef HOST_SERVICES_SCALED_H
#define HOST_SERVICES_SCALED_H

namespace host::services {

// a / b rounded half away from zero; 0 when b is 0.
inline __int128 roundedDiv(__int128 a, __int128 b) {
  if (b == 0) return 0;
  const bool negative = (a < 0) != (b < 0);
  const __int128 ua = a < 0 ? -a : a;
  const __int128 ub = b < 0 ? -b : b;
  const __int128 q = (ua + ub / 2) / ub;
  return negative ? -q : q;
}

}  // namespace host::services

#endif  // HOST_SERVICES_SCALED_H
