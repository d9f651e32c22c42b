import { SettingsSectionHeader } from "../shared/SettingsPrimitives";
import { DevicesSection } from "./DevicesSection";

export function SecuritySection() {
  return (
    <div>
      <SettingsSectionHeader
        title="Security"
        subtitle="App lock, signed-in devices, and browser persistence."
      />
      <DevicesSection />
    </div>
  );
}
