// Whether this process runs inside a test host: a network namespace that
// korla-test-hosts made (one named korla-... in /run/netns), never the
// system's own network.
#pragma once

namespace korla::peers {

bool InTestHostNamespace();

}  // namespace korla::peers
