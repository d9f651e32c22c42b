import { AccountSettingsLayer } from "./AccountSettings/AccountSettingsLayer";
import { SettingsWindow } from "./SettingsWindow";

/** The settings window and, over it when both are open, the account settings dialog. */
export function SettingsLayers() {
  return (
    <>
      <SettingsWindow />
      <AccountSettingsLayer />
    </>
  );
}
