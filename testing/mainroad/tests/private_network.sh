#!/bin/sh
# Runs a command in a private network namespace of its own, as the network tests need it: the
# loopback up with a local route for the broadcast 255.255.255.255, so that a search's broadcast
# stays on this machine, and one wired link "eth0" whose address 127.0.0.10 lies in 127/8. A search
# carries the computer's address for the answers, and the network scanner simulator answers only
# addresses in 127/8; the loopback itself, and a link named as a container's ("veth..."), are never
# the computer's network. The link is one end of a pair whose other end is up, so that it has a
# carrier as a plugged cable gives it. The command replaces the script (same process id).
#
#   private_network.sh COMMAND [ARGUMENT...]
#
# Fails (status 1, nothing run) where no namespace can be made.
exec unshare --net /bin/sh -c '
{ ip link set lo up &&
  ip route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1 &&
  ip link add eth0 type veth peer name eth1 &&
  ip addr add 127.0.0.10/32 dev eth0 &&
  ip link set eth1 up &&
  ip link set eth0 up; } 2>/dev/null || exit 1
exec "$@"' sh "$@"
