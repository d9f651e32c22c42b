import { registerShellSlot } from "../../shells/shellSlots";
import { AppearanceSection } from "./sections/AppearanceSection";
import { GeneralSection } from "./sections/GeneralSection";
import { HelpSection } from "./sections/HelpSection";
import { OfflineSection } from "./sections/OfflineSection";
import { PrivacySection } from "./sections/PrivacySection";
import { SearchSection } from "./sections/SearchSection";
import { SecuritySection } from "./sections/SecuritySection";
import { registerSettingsSection } from "./settingsSections";
import { SettingsLayers } from "./SettingsLayers";

/** The settings window with this device's sections, and the account settings dialog. */
export function registerSettingsScreens(): void {
  registerSettingsSection({ id: "general", group: 1, order: 0, label: "General", component: GeneralSection });
  registerSettingsSection({
    id: "appearance",
    group: 1,
    order: 1,
    label: "Appearance",
    component: AppearanceSection,
  });
  registerSettingsSection({ id: "privacy", group: 1, order: 2, label: "Privacy", component: PrivacySection });
  registerSettingsSection({
    id: "security",
    group: 1,
    order: 3,
    label: "Security",
    component: SecuritySection,
  });
  registerSettingsSection({ id: "offline", group: 1, order: 4, label: "Offline", component: OfflineSection });
  registerSettingsSection({ id: "search", group: 2, order: 2, label: "Search", component: SearchSection });
  registerSettingsSection({
    id: "help",
    group: 3,
    order: 0,
    label: "Problem Report",
    component: HelpSection,
  });
  registerShellSlot("settings", SettingsLayers);
}
