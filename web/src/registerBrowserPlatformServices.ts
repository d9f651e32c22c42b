import { registerBrowserAttachmentActions } from "./registrations/attachmentActions";
import { registerBrowserCapabilityReport } from "./registrations/capabilities";
import { registerBrowserPowerEvents } from "./registrations/powerEvents";
import { registerBrowserSettingsService } from "./registrations/settingsService";
import { registerBrowserTokenStore } from "./registrations/tokenStore";

// The shared browser services, in the order they register; a platform's own
// registrations come after these and replace them. A service that lands later
// goes in as one line at its place.
const browserRegistrations: readonly (() => void)[] = [
  registerBrowserCapabilityReport,
  registerBrowserTokenStore,
  registerBrowserSettingsService,
  registerBrowserPowerEvents,
  registerBrowserAttachmentActions,
];

export function registerBrowserPlatformServices(): void {
  for (const register of browserRegistrations) register();
}
