-- Host installation database: sale documents, customers and receivables.
-- Column order matters: transfer files carry header values by position.

CREATE TABLE `facturas` (
  `Id` INT NOT NULL AUTO_INCREMENT,
  `Factura` INT NULL,
  `Serie` VARCHAR(10) NULL,
  `Cliente` VARCHAR(10) NULL,
  `Fecha` DATE NULL,
  `Hora` TIME NULL,
  `Nombre` VARCHAR(100) NULL,
  `Domicilio` VARCHAR(100) NULL,
  `Colonia` VARCHAR(60) NULL,
  `CP` VARCHAR(10) NULL,
  `Ciudad` VARCHAR(60) NULL,
  `Estado` VARCHAR(60) NULL,
  `Telefono` VARCHAR(30) NULL,
  `RFC` VARCHAR(20) NULL,
  `Vendedor` VARCHAR(30) NULL,
  `Moneda` INT NULL DEFAULT 1,
  `Subtotal` DECIMAL(14,2) NULL,
  `IVA` DECIMAL(14,2) NULL,
  `ImpuestoAd` DECIMAL(14,2) NULL DEFAULT 0,
  `Usuario` VARCHAR(20) NULL,
  `FormaPago` CHAR(1) NULL,
  `Vence` DATE NULL,
  `Pagos` SMALLINT NULL,
  `Desc1` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc2` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc3` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc4` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc5` DECIMAL(6,2) NULL DEFAULT 0,
  `Calle` VARCHAR(100) NULL,
  `NumExterior` VARCHAR(20) NULL,
  `NumInterior` VARCHAR(20) NULL,
  `ReferenciaDomic` VARCHAR(100) NULL,
  `Localidad` VARCHAR(60) NULL,
  `Pais` VARCHAR(40) NULL,
  `FolioPago` INT NULL,
  `Saldo` DECIMAL(14,2) NULL,
  `Observaciones` TEXT NULL,
  `Modificado` DATETIME NULL,
  `CBB` LONGBLOB NULL,
  PRIMARY KEY (`Id`),
  KEY `SerieFactura` (`Serie`, `Factura`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `remisiones` (
  `Id` INT NOT NULL AUTO_INCREMENT,
  `Factura` INT NULL,
  `Serie` VARCHAR(10) NULL,
  `Cliente` VARCHAR(10) NULL,
  `Fecha` DATE NULL,
  `Hora` TIME NULL,
  `Nombre` VARCHAR(100) NULL,
  `Domicilio` VARCHAR(100) NULL,
  `Colonia` VARCHAR(60) NULL,
  `CP` VARCHAR(10) NULL,
  `Ciudad` VARCHAR(60) NULL,
  `Estado` VARCHAR(60) NULL,
  `Telefono` VARCHAR(30) NULL,
  `RFC` VARCHAR(20) NULL,
  `Vendedor` VARCHAR(30) NULL,
  `Moneda` INT NULL DEFAULT 1,
  `Subtotal` DECIMAL(14,2) NULL,
  `IVA` DECIMAL(14,2) NULL,
  `ImpuestoAd` DECIMAL(14,2) NULL DEFAULT 0,
  `Usuario` VARCHAR(20) NULL,
  `FormaPago` CHAR(1) NULL,
  `Vence` DATE NULL,
  `Pagos` SMALLINT NULL,
  `Desc1` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc2` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc3` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc4` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc5` DECIMAL(6,2) NULL DEFAULT 0,
  `Calle` VARCHAR(100) NULL,
  `NumExterior` VARCHAR(20) NULL,
  `NumInterior` VARCHAR(20) NULL,
  `ReferenciaDomic` VARCHAR(100) NULL,
  `Localidad` VARCHAR(60) NULL,
  `Pais` VARCHAR(40) NULL,
  `FolioPago` INT NULL,
  `Saldo` DECIMAL(14,2) NULL,
  `Observaciones` TEXT NULL,
  `Modificado` DATETIME NULL,
  `CBB` LONGBLOB NULL,
  PRIMARY KEY (`Id`),
  KEY `SerieFactura` (`Serie`, `Factura`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `facturasdetalle` (
  `ID` INT NOT NULL,
  `Partida` SMALLINT NOT NULL,
  `Articulo` VARCHAR(30) NULL,
  `Descripcion` VARCHAR(200) NULL,
  `Unidad` VARCHAR(10) NULL,
  `Cantidad` DECIMAL(12,3) NULL,
  `Precio` DECIMAL(14,4) NULL,
  `Importe` DECIMAL(14,2) NULL,
  `Observaciones` TEXT NULL,
  KEY `IdPartida` (`ID`, `Partida`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `remisionesdetalle` (
  `ID` INT NOT NULL,
  `Partida` SMALLINT NOT NULL,
  `Articulo` VARCHAR(30) NULL,
  `Descripcion` VARCHAR(200) NULL,
  `Unidad` VARCHAR(10) NULL,
  `Cantidad` DECIMAL(12,3) NULL,
  `Precio` DECIMAL(14,4) NULL,
  `Importe` DECIMAL(14,2) NULL,
  `Observaciones` TEXT NULL,
  KEY `IdPartida` (`ID`, `Partida`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `clientes` (
  `Clave` VARCHAR(10) NOT NULL,
  `Nombre` VARCHAR(100) NULL,
  `Domicilio` VARCHAR(100) NULL,
  `Colonia` VARCHAR(60) NULL,
  `CP` VARCHAR(10) NULL,
  `Ciudad` VARCHAR(60) NULL,
  `Estado` VARCHAR(60) NULL,
  `Telefono` VARCHAR(30) NULL,
  `Telefono1` VARCHAR(30) NULL,
  `RFC` VARCHAR(20) NULL,
  `FechaRegistro` DATE NULL,
  `Vendedor` VARCHAR(30) NULL,
  `Precio` SMALLINT NULL,
  `Desc1` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc2` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc3` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc4` DECIMAL(6,2) NULL DEFAULT 0,
  `Desc5` DECIMAL(6,2) NULL DEFAULT 0,
  `Calle` VARCHAR(100) NULL,
  `NumExterior` VARCHAR(20) NULL,
  `NumInterior` VARCHAR(20) NULL,
  `ReferenciaDomic` VARCHAR(100) NULL,
  `Localidad` VARCHAR(60) NULL,
  `Pais` VARCHAR(40) NULL,
  `UltVta` DATE NULL,
  `UltPago` DATE NULL,
  KEY `Clave` (`Clave`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `edoctacli` (
  `ID` INT NOT NULL,
  `IdMoneda` INT NULL,
  `Folio` INT NULL,
  `Fecha` DATE NULL,
  `Hora` VARCHAR(5) NULL,
  `Clave` VARCHAR(10) NULL,
  `CantidadCargo` DECIMAL(14,2) NULL DEFAULT 0,
  `CantidadPago` DECIMAL(14,2) NULL DEFAULT 0,
  `SaldoAnterior` DECIMAL(14,2) NULL DEFAULT 0,
  `SaldoActual` DECIMAL(14,2) NULL DEFAULT 0,
  `Concepto` VARCHAR(100) NULL,
  `Usuario` VARCHAR(20) NULL,
  PRIMARY KEY (`ID`),
  KEY `Folio` (`Folio`),
  KEY `ClaveFechaId` (`Clave`, `Fecha`, `ID`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `cxc` (
  `Id` INT NOT NULL AUTO_INCREMENT,
  `Clave` VARCHAR(10) NULL,
  `Vencimiento` DATE NULL,
  `Tipo` CHAR(1) NULL,
  `Numero` INT NULL,
  `NumPago` SMALLINT NULL,
  `Saldo` DOUBLE NULL,
  PRIMARY KEY (`Id`),
  KEY `TipoNumero` (`Tipo`, `Numero`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `anexopagosctes` (
  `Id` INT NOT NULL AUTO_INCREMENT,
  `FolioDelPago` INT NULL,
  `Cantidad` DECIMAL(14,2) NULL,
  `CantidadReal` DECIMAL(14,2) NULL,
  `Factura` INT NULL,
  `Remision` INT NULL,
  `Moneda` INT NULL,
  `FechaReal` DATE NULL,
  `Hora` VARCHAR(5) NULL,
  `FechaAplicacion` DATE NULL,
  PRIMARY KEY (`Id`),
  KEY `FolioDelPago` (`FolioDelPago`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `saldoscli` (
  `Clave` VARCHAR(10) NOT NULL,
  `Saldo` DECIMAL(14,2) NULL DEFAULT 0,
  PRIMARY KEY (`Clave`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE `contadores` (
  `Nombre` VARCHAR(30) NOT NULL,
  `Ultimo` INT NOT NULL DEFAULT 0,
  PRIMARY KEY (`Nombre`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

INSERT INTO `contadores` (`Nombre`, `Ultimo`) VALUES ('Foliote', 0), ('Movimiento', 0);
