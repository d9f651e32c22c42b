// The shared browser services. Each import registers one service when it is
// evaluated, so the order of these lines is the order of registration; a
// platform's own registrations come after this module and replace them.
// A service that lands later goes in at its place in this list.
import "./registrations/capabilities";
import "./registrations/tokenStore";
import "./registrations/settingsService";
import "./registrations/powerEvents";
