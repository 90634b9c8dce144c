#pragma once

// How the network is reached, as the reachability state reports it.
enum class KTConnectionState : unsigned {
    // Not reachable; also before the first report.
    None = 0,
    Cellular = 1,
    // Over Wi-Fi or another local network.
    WiFi = 2,
};
